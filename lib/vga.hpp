// Where a PC's text adapters keep their memory and their CRT controller.
#pragma once

#include "orvex/types.hpp"

namespace orvex::vga {

constexpr u8 monochrome_text_mode = 7;

constexpr u32 monochrome_text_base = 0xb0000;
constexpr u32 colour_text_base = 0xb8000;

// The index ports. Each has its data port directly behind it.
constexpr u16 monochrome_crtc_port = 0x3b4;
constexpr u16 colour_crtc_port = 0x3d4;

namespace crtc {
constexpr u8 cursor_high = 0x0e;
constexpr u8 cursor_low = 0x0f;
} // namespace crtc

} // namespace orvex::vga
