// The text screen: its description in the page, and its contents across a mode set.
#pragma once

namespace orvex {

// Records the cursor, the mode and the geometry as they are now.
void store_text_state();

// Keeps the text of the recorded screen in the heap, if there is room.
void save_screen();

// Puts what was kept into the top left corner of the screen that was recorded since.
void restore_screen();

} // namespace orvex
