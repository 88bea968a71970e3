#pragma once

#include "tests/rig/image.hpp"

namespace orvex::rig {

// The options that make QEMU start the image through the 32-bit loader.
inline arguments loaded_at(u32 address, const image& image, const std::string& command_line = "") {
    const std::string module =
        image.file().string() + " " + std::to_string(address) + " " + command_line;
    return {"-device", "VGA", "-kernel", built("loader32.elf"), "-initrd", module};
}

} // namespace orvex::rig
