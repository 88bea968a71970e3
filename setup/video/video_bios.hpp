// The functions of INT 10h, and what the BIOS notes about the screen in its data area.
#pragma once

#include "setup/bios.hpp"
#include "setup/segments.hpp"

namespace orvex {

// Values of AX.
namespace video_function {
constexpr u16 set_mode = 0x0000; // the mode goes into AL
constexpr u16 set_cursor_shape = 0x0100;
constexpr u16 set_cursor_position = 0x0200;
constexpr u16 get_cursor = 0x0300;
constexpr u16 get_mode = 0x0f00;
constexpr u16 load_8x14_font = 0x1111;
constexpr u16 load_8x8_font = 0x1112;
constexpr u16 alternate_select = 0x1200; // BL chooses the subfunction, AL is its argument
constexpr u16 get_display_combination = 0x1a00;
} // namespace video_function

// The other bit of a reported mode says that the screen was not cleared when it was set.
constexpr u8 bios_mode_bits = 0x7f;

inline void set_bios_mode(u8 mode) {
    bios_command(bios_service::video, video_function::set_mode | mode);
}

// The mode is in AL, the page on display in BH.
inline register_image query_bios_mode() {
    return bios_query(bios_service::video, video_function::get_mode);
}

namespace bios_data {
constexpr far_ptr<u16> columns{.offset = 0x44a, .segment = 0};
constexpr far_ptr<u8> last_row{.offset = 0x484, .segment = 0}; // not kept before the EGA
constexpr far_ptr<u16> font_height{.offset = 0x485, .segment = 0};
} // namespace bios_data

} // namespace orvex
