// The linked boot code that an image is made from, and the places in it that have to be known.
#pragma once

#include <span>

#include "orvex/types.hpp"

namespace orvex {

// Linked at 0, with room for the headers at its front.
struct setup_code {
    std::span<const u8> bytes;
    u32 version_text;
    u32 zeroed_data_end;
};

// The three pieces of extract/protected_part.ld.
struct protected_code {
    std::span<const u8> startup;
    std::span<const u8> continuation;
    std::span<const u8> text;
    std::span<const u8> data;

    // Offsets in `startup` of the operands to fill in.
    u32 startup_memory_size;
    u32 startup_file_dwords;
    u32 startup_end_to_continuation;

    // Offsets in `text`.
    u32 built_in_sizes;
    u32 image_info_block;
    u32 pe_image_entry;

    // From the start of `data` to the end of the part in memory: whole pages.
    u32 data_memory_size;
};

struct boot_code {
    setup_code setup;
    protected_code protected_part;
};

} // namespace orvex
