// The drivers, and the numbers by which a loader or the user names one of their modes.
#pragma once

#include "setup/video/driver.hpp"

namespace orvex {

// Besides vmode_standard, which is the default of the loader_header.
constexpr u16 vmode_extended = 0xfffe;
constexpr u16 vmode_prompt = 0xfffd;
constexpr u16 vmode_keep = 0x0f04;
constexpr u16 vmode_fix_height = 0x8000; // added to a mode: end the display at the last text row

extern video_driver video_driver_table[3];

// Lets the ordinary drivers, or those that are scan_only, list their modes. Each does so once.
void probe_video_drivers(bool scan);

bool mode_is_listed(u16 number);

// A mode is named by its place in the menu, its number or its resolution_code. 0 if it was set.
int apply_video_mode(u16 number);

} // namespace orvex
