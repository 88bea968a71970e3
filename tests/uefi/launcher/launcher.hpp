// What the launcher and the tests must agree on.
#pragma once

#include "orvex/guid.hpp"
#include "orvex/types.hpp"

namespace orvex {

constexpr guid image_security_database = {
    0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};
constexpr u32 authenticated_variable = 0x27;

// Taken at the moment when the image calls ExitBootServices. The launcher prints where they are.
struct launcher_notes {
    u32 seed_variable_status; // of reading "RandomSeed"
    u32 map_bytes;
    u32 descriptor_size;
    u8 map[0x8000];
};

} // namespace orvex
