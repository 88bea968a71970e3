// Searching the kernel command line. Words are separated by the bytes 0x01 to 0x20. The line ends
// at its NUL, or at the end of the 64 KiB that a real-mode segment placed on it would reach.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// Reads the byte at a linear address, which is given the way real mode needs it: a base that is a
// multiple of 16, and an offset.
using window_reader = char (*)(u32 base, u16 offset);

// The position, counted from 1, of the first word of the line that equals `word`; 0 if there is
// none; -1 if line_address is 0.
i32 option_word_lookup(u32 line_address, const char* word, window_reader read);

// The full length of the value of the last word "key=value", of which buf receives what fits, with
// a NUL. -1 if there is no such word (buf is then empty) or line_address is 0 (buf is untouched).
i32 option_value_lookup(u32 line_address, const char* key, char* buf, u32 size, window_reader read);

} // namespace orvex
