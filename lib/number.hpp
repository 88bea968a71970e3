// Numbers in text. A base is 2 to 16, or 0 to let the text choose: "0x" means 16, "0" means 8.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

constexpr int invalid_argument = -22;
constexpr int out_of_range = -34;

// Set, it makes a letter small. The digits have it anyway.
constexpr char lower_case_bit = 0x20;

constexpr bool is_decimal_digit(int c) {
    return c >= '0' && c <= '9';
}

bool isxdigit(int c);

// The prefix parsers read the digits that s begins with: no blanks are skipped and a value that is
// too large wraps. If end is not null it receives the first byte that was not taken.
u32 parse_decimal_prefix(const char* s);
u64 parse_u64_prefix(const char* s, const char** end, u32 base);
i32 parse_signed_prefix(const char* s, const char** end, u32 base);

// The strict parsers take all of s: an optional '+', the digits and an optional line feed. They
// return 0, invalid_argument or out_of_range, and store a result only with 0.
int parse_u64_strict(const char* s, u32 base, u64* result);
int parse_u32_strict(const char* s, u32 base, u32* result);

} // namespace orvex
