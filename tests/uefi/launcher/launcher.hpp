// What the launcher notes at the moment when the image calls ExitBootServices. It prints where.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

struct launcher_notes {
    u32 seed_variable_status; // of reading "RandomSeed"
    u32 map_bytes;
    u32 descriptor_size;
    u8 map[0x8000];
};

} // namespace orvex
