// The stub's messages. They need no memory but the stack, so they work when allocations fail.
#pragma once

// A format may begin with the byte 0x01 and a level, '0' to '7'. Such a message gets a prefix, and
// prints only if its level is below stub_log_level. All others always print.
#define STUB_ERROR "\0013ERROR: "
#define STUB_WARNING "\0014WARNING: "
#define STUB_INFO "\0016"

namespace orvex {

// Formats as lib/format.hpp does. A text of more than 255 bytes is cut, and says so.
void stub_log(const char* format, ...);

// A byte that is not part of valid UTF-8 shows as the character with its value.
void con_out_write_utf8(const char* text);

} // namespace orvex
