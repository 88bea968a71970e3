#pragma once

#include <span>
#include <vector>

#include "orvex/types.hpp"

namespace orvex {

// The payload_stream: an LZMA-alone stream with an end marker, then the decoded length.
std::vector<u8> compress_payload(std::span<const u8> payload);

// Decodes the stream, and returns a number that at no moment is exceeded by the bytes written less
// the bytes read.
u32 measure_writer_lead(std::span<const u8> payload_stream);

} // namespace orvex
