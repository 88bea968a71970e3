// The 80-column text layouts of the standard adapters, from the CGA to the VGA.
#pragma once

#include "setup/video/driver.hpp"

namespace orvex {

namespace vga_layout {
constexpr u16 rows_25 = 0x0f00;
constexpr u16 font_8x8 = 0x0f01; // 43 rows on an EGA, 50 on a VGA
constexpr u16 rows_43 = 0x0f02;
constexpr u16 rows_28 = 0x0f03;
constexpr u16 rows_30 = 0x0f05;
constexpr u16 rows_34 = 0x0f06;
constexpr u16 rows_60 = 0x0f07;
} // namespace vga_layout

// Also settles adapter_class, and names the driver after it.
int vga_probe_adapter(video_driver& driver);

int vga_driver_set(const mode_entry* mode);

} // namespace orvex
