// The text modes that an adapter's BIOS has beyond the standard ones, found by trying them all.
#pragma once

#include "setup/video/driver.hpp"

namespace orvex {

// BIOS mode b has the number first_bios_number + b.
constexpr u16 first_bios_number = 0x100;
constexpr u16 bios_numbers = 0x80;

int bios_driver_probe(video_driver& driver);
int bios_driver_set(const mode_entry* mode);

} // namespace orvex
