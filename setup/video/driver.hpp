// What a video driver is, and the state that the drivers share with the rest of the video code.
#pragma once

#include <span>

#include "orvex/types.hpp"

namespace orvex {

struct mode_entry {
    u16 number;
    u16 x;     // columns, or pixels
    u16 y;     // rows, or pixels
    u16 depth; // bits per pixel; 0: text

    bool shown() const { return x != 0 && y != 0; }
    u32 resolution_code() const { return (y << 8) + x; }
};

struct video_driver {
    const char* name;
    int (*set)(const mode_entry* mode); // 0 or -1
    int (*probe)(video_driver& driver); // points `modes` at its list and returns the length
    const mode_entry* modes;
    i32 mode_count;
    bool scan_only; // its probe disturbs the screen, so it waits until the user asks

    // Numbers that it takes without having listed them.
    u16 range_first;
    u16 range_size;

    std::span<const mode_entry> listed_modes() const { return {modes, modes + mode_count}; }
};

enum class adapter : i32 { cga_or_monochrome, ega, vga };

extern adapter adapter_class; // the oldest until the VGA driver has looked
extern bool graphics_active;
extern bool screen_needs_restore;

// The geometry of a text mode that the BIOS does not know it is in. 0: believe the BIOS.
extern i32 forced_columns;
extern i32 forced_rows;

// For a driver that has just set a text mode, and so cleared the screen.
void note_text_mode(const mode_entry& mode);

// A list grows at the end of the heap, so only one can be built at a time.
const mode_entry* start_mode_list();
bool mode_list_has_room();
void append_to_mode_list(const mode_entry& mode);

} // namespace orvex
