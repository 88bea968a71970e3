// Turns the decoded payload, an ELF file and its relocation_list, into a kernel that can run in
// the same memory. Errors end in fatal_error.
#pragma once

#include <span>

#include "orvex/types.hpp"

namespace orvex {

// Moves each loadable segment to its place. Returns the entry point's offset in the output.
u32 load_kernel_segments(u8* output, u32 link_base);

// Adds delta to every word that the list at the end of the output names.
void relocate_kernel(std::span<u8> output, u32 delta, u32 relocation_upper_bound);

} // namespace orvex
