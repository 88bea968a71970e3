// What the kernel needs of the processor, and what this one lacks of it.
#pragma once

#include "lib/cpu_features.hpp"

namespace orvex {

// A level is the digit in the name of a processor generation: 3 for an i386. Or it is this.
constexpr i32 long_mode_level = 64;

// Bits of the word basic_edx.
namespace feature_bit {
constexpr u8 fpu = 0;
constexpr u8 pae = 6;
constexpr u8 cx8 = 8;
constexpr u8 cmov = 15;
constexpr u8 sse = 25;
constexpr u8 sse2 = 26;
} // namespace feature_bit

// Fills cpu_state, and switches on required features that the processor hides. `missing` receives
// null if the kernel can do with its features, else the words of those it lacks; these are all zero
// if it is refused for an erratum. Any of the three pointers may be null.
void cpu_probe_and_fixup(i32* level, i32* required_level, const u32** missing);

} // namespace orvex
