// VBE text modes, and VBE graphics modes with a linear frame buffer.
#pragma once

#include "setup/video/driver.hpp"

namespace orvex {

// VBE mode v has the number first_vbe_number + v.
constexpr u16 first_vbe_number = 0x200;
constexpr u16 vbe_numbers = 0x200;

int vbe_driver_probe(video_driver& driver);

// After setting a graphics mode it describes the frame buffer in the page.
int vbe_driver_set(const mode_entry* mode);

} // namespace orvex
