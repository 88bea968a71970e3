#include "setup/video/driver.hpp"

#include "setup/heap.hpp"

namespace orvex {

adapter adapter_class;
bool graphics_active;
bool screen_needs_restore;
i32 forced_columns;
i32 forced_rows;

void note_text_mode(const mode_entry& mode) {
    screen_needs_restore = true;
    forced_columns = mode.x;
    forced_rows = mode.y;
}

const mode_entry* start_mode_list() {
    return static_cast<mode_entry*>(heap_allocate(0));
}

bool mode_list_has_room() {
    return heap_has_room(sizeof(mode_entry));
}

void append_to_mode_list(const mode_entry& mode) {
    *static_cast<mode_entry*>(heap_allocate(sizeof mode)) = mode;
}

} // namespace orvex
