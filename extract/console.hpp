// Text written straight into VGA memory. The cursor lives in the page of active_boot_info.
#pragma once

#include "orvex/video_mode_info.hpp"

namespace orvex {

// Until this has run, and on a screen without rows or columns, the console is silent.
void console_set_up(const video_mode_info& video);

void console_write(const char* text);
void console_write_hex32(u32 value);

} // namespace orvex
