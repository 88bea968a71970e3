// Where the three roads meet.
#pragma once

#include "extract/lzma.hpp"

namespace orvex {

constexpr u32 decompression_failed = 0xffffffff;

// Decodes the image's own payload into output, and loads and relocates the kernel there. Returns
// the entry point's offset from output, or decompression_failed. Faults of the stream are told to
// `error`; faults of the kernel inside it end in fatal_error.
u32 decompress_and_load_kernel(u8* output, u32 link_base, error_callback error);

} // namespace orvex
