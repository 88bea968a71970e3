// Formatted print into a buffer.
//
// A directive is %[-+ #0][width][.precision][hh|h|l|ll] and one of c s d i u o x X p. Integers have
// 32 bits unless the length is ll. %ls and %lc take UTF-16 and give UTF-8; their precision counts
// bytes. An unknown directive ends the text.
#pragma once

#include <cstdarg>

#include "orvex/types.hpp"

namespace orvex {

// Stores at most size bytes, the NUL included, and never half a UTF-8 sequence. Returns the length
// of the complete text, so a result of size or more means that it was cut.
int vsnprintf(char* buf, u32 size, const char* format, va_list args);
int snprintf(char* buf, u32 size, const char* format, ...);

} // namespace orvex
