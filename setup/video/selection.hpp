// The video step of the setup.
#pragma once

namespace orvex {

// Sets the mode that the loader or the user asks for, carries the text on the screen over to it,
// and describes it in the page. It asks again until a mode works; keeping the present one does.
void select_video_mode();

} // namespace orvex
