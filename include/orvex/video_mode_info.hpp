// The text console or the frame buffer that the kernel finds switched on.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

enum class display_kind : u8 {
    other = 0x00, // text on a CGA, EGA or monochrome adapter, or no display at all
    vga_text = 0x01,
    vbe_frame_buffer = 0x23,
    firmware_frame_buffer = 0x70,
};

namespace video_flag {
constexpr u8 cursor_hidden = 0x01;
} // namespace video_flag

namespace video_capability {
constexpr u32 from_graphics_output = 0x01;
constexpr u32 base_above_4_gib = 0x02;
} // namespace video_capability

struct [[gnu::packed]] video_mode_info {
    u8 cursor_col;
    u8 cursor_row;
    u16 legacy_ext_memory_kb; // memory above 1 MiB, as INT 15h function 88h reports it
    u16 display_page;
    u8 bios_mode;
    u8 text_columns;
    u8 video_flags;
    u8 reserved_09;
    u16 ega_info_bx;
    u8 reserved_0c[2];
    u8 text_rows;
    display_kind display_type;
    u16 font_height;
    u16 fb_width;
    u16 fb_height;
    u16 fb_depth;
    u32 fb_base;
    u32 fb_size; // VBE: in units of 64 KiB; firmware: in bytes
    u8 reserved_20[4];
    u16 fb_line_bytes;
    u8 red_bits;
    u8 red_shift;
    u8 green_bits;
    u8 green_shift;
    u8 blue_bits;
    u8 blue_shift;
    u8 rsvd_bits;
    u8 rsvd_shift;
    u16 vbe_pm_seg;
    u16 vbe_pm_off;
    u16 fb_pages;
    u16 vbe_mode_attrs;
    u32 video_capabilities;
    u32 fb_base_high;
    u8 reserved_3e[2];
};
static_assert(sizeof(video_mode_info) == 64);
static_assert(offsetof(video_mode_info, text_rows) == 0x0e);
static_assert(offsetof(video_mode_info, fb_base) == 0x18);
static_assert(offsetof(video_mode_info, fb_line_bytes) == 0x24);
static_assert(offsetof(video_mode_info, video_capabilities) == 0x36);

} // namespace orvex
