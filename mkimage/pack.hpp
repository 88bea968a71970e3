// From a kernel's file to an image.
#pragma once

#include <string_view>

#include "extract/layout.hpp"
#include "mkimage/kernel.hpp"

namespace orvex {

struct packed_image {
    std::vector<u8> bytes;
    kernel_sizes sizes;
    u32 relocation_count;
};

packed_image pack(std::span<const u8> kernel_file, relocations_are relocations,
                  std::string_view version_text);

} // namespace orvex
