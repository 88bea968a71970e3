// The registers of a VGA. Most lie behind an index port, with the data port directly after it.
#pragma once

#include "lib/vga.hpp"

namespace orvex {

namespace vga {

constexpr u16 attribute_port = 0x3c0;
constexpr u16 misc_output_write_port = 0x3c2;
constexpr u16 misc_output_read_port = 0x3cc;
constexpr u16 graphics_port = 0x3ce;

namespace crtc {
constexpr u8 vertical_total = 0x06;
constexpr u8 overflow = 0x07; // the high bits of the vertical timing
constexpr u8 vertical_retrace_start = 0x10;
constexpr u8 vertical_retrace_end = 0x11;
constexpr u8 vertical_display_end = 0x12;
constexpr u8 vertical_blank_start = 0x15;
constexpr u8 vertical_blank_end = 0x16;
} // namespace crtc

constexpr u8 write_protect = 0x80;     // in vertical_retrace_end; guards the registers 0 to 7
constexpr u8 display_end_bit_8 = 0x02; // in overflow
constexpr u8 display_end_bit_9 = 0x40; // in overflow

} // namespace vga

u8 vga_reg_read(u16 port, u8 index);
void vga_reg_write(u8 value, u16 port, u8 index);

// The index port at which the CRT controller answers now.
u16 vga_crtc_base();

} // namespace orvex
