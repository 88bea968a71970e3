// Numbers as the values of options. "0x" means base 16, and a leading "0" base 8.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

enum class next_int : i32 {
    none = 0,
    last = 1,
    before_comma = 2,  // the cursor has passed the comma
    before_hyphen = 3, // the cursor stays on the hyphen
};

// Reads an integer, which may be negative, and moves the cursor. Either pointer may be null.
next_int parse_next_int(const char** cursor, i32* value);

// Reads a list like "1,5-8,-3" into values[1] and onwards, at most count - 1 of them, and stores
// their number in values[0]. Returns the text after what was read.
const char* parse_int_list(const char* text, i32 count, i32* values);

// A number, times the power of 1024 that a suffix K, M, G, T, P or E in either case stands for. If
// end is not null it receives the first byte that was not taken.
u64 parse_size_with_suffix(const char* text, const char** end);

} // namespace orvex
