// The facts of UTF-8 and UTF-16.
#pragma once

#include "orvex/types.hpp"

namespace orvex::unicode {

constexpr char32_t replacement_character = 0xfffd;
constexpr char32_t first_high_surrogate = 0xd800;
constexpr char32_t first_low_surrogate = 0xdc00;
constexpr char32_t first_paired = 0x10000; // from here on UTF-16 needs two units
constexpr char32_t last_character = 0x10ffff;
constexpr u32 surrogate_bits = 10;

constexpr bool is_high_surrogate(char32_t c) {
    return c >> surrogate_bits == first_high_surrogate >> surrogate_bits;
}

constexpr bool is_low_surrogate(char32_t c) {
    return c >> surrogate_bits == first_low_surrogate >> surrogate_bits;
}

constexpr bool is_surrogate(char32_t c) {
    return is_high_surrogate(c) || is_low_surrogate(c);
}

constexpr char32_t join_surrogates(char16_t high, char16_t low) {
    return first_paired + ((high - first_high_surrogate) << surrogate_bits) +
           (low - first_low_surrogate);
}

constexpr char16_t high_surrogate_of(char32_t c) {
    return first_high_surrogate + ((c - first_paired) >> surrogate_bits);
}

constexpr char16_t low_surrogate_of(char32_t c) {
    return first_low_surrogate + c % (1U << surrogate_bits);
}

// In UTF-8, each byte after the first is this mark and six bits of the character.
constexpr u8 continuation_mark = 0x80;
constexpr u8 continuation_mask = 0x3f;
constexpr u32 continuation_bits = 6;

constexpr u32 utf8_length(char32_t c) {
    return 1 + (c > 0x7f ? 1 : 0) + (c > 0x7ff ? 1 : 0) + (c > 0xffff ? 1 : 0);
}

} // namespace orvex::unicode
