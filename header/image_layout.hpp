// Where everything lies in an image with a given payload.
#pragma once

#include "header/boot_code.hpp"

namespace orvex {

constexpr u32 sector_size = 0x200;

// The headers and the 16-bit setup. The protected-mode part follows.
constexpr u32 setup_area_size = 0x4000;

// Offsets and sizes count from the start of the protected-mode part.
struct image_layout {
    image_layout(const protected_code& code, u32 payload_length);

    u32 payload_size;
    u32 continuation;
    u32 data; // on a page boundary, so that firmware can protect code and data apart
    u32 text;
    u32 file_size;
    u32 memory_size;
};

} // namespace orvex
