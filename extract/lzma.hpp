#pragma once

#include <span>

#include "orvex/types.hpp"

namespace orvex {

using error_callback = void (*)(const char* message);

// Decodes an LZMA-alone stream, which is not empty, into exactly the bytes of `output`. The output
// is the dictionary, and the only other memory is one block of the decompress_heap. The stream may
// lie inside the output as long as the writer stays behind the reader.
//
// Every failure but a lack of heap is told to `error`, which may return.
bool lzma_decode(std::span<const u8> stream, std::span<u8> output, error_callback error);

} // namespace orvex
