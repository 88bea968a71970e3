#include "lib/number.hpp"

namespace orvex {
namespace {

constexpr u32 not_a_digit = UINT32_MAX;

u32 digit_value(int c) {
    if (is_decimal_digit(c)) {
        return c - '0';
    }
    const int letter = c | lower_case_bit;
    return letter >= 'a' && letter <= 'f' ? letter - 'a' + 10 : not_a_digit;
}

// Settles the base and returns where the digits start.
const char* skip_base_prefix(const char* s, u32& base) {
    const bool has_hex_prefix = s[0] == '0' && (s[1] | lower_case_bit) == 'x';
    if (base == 0) {
        if (has_hex_prefix && isxdigit(s[2])) {
            base = 16;
        } else {
            base = s[0] == '0' ? 8 : 10;
        }
    }
    return base == 16 && has_hex_prefix ? s + 2 : s;
}

// Whether value * base + digit needs more than 64 bits. Carrying between the halves tells exactly,
// and needs no 64-bit division, which the boot code does not have.
bool would_overflow(u64 value, u32 base, u32 digit) {
    const u64 low = (value & UINT32_MAX) * base + digit;
    return (value >> 32) * base + (low >> 32) > UINT32_MAX;
}

} // namespace

bool isxdigit(int c) {
    return digit_value(c) != not_a_digit;
}

u32 parse_decimal_prefix(const char* s) {
    return parse_u64_prefix(s, nullptr, 10);
}

u64 parse_u64_prefix(const char* s, const char** end, u32 base) {
    u64 value = 0;
    for (s = skip_base_prefix(s, base); digit_value(*s) < base; ++s) {
        value = value * base + digit_value(*s);
    }
    if (end != nullptr) {
        *end = s;
    }
    return value;
}

i32 parse_signed_prefix(const char* s, const char** end, u32 base) {
    const u64 value =
        *s == '-' ? -parse_u64_prefix(s + 1, end, base) : parse_u64_prefix(s, end, base);
    return static_cast<i32>(value);
}

int parse_u64_strict(const char* s, u32 base, u64* result) {
    const char* const digits = skip_base_prefix(*s == '+' ? s + 1 : s, base);
    u64 value = 0;
    for (s = digits; digit_value(*s) < base; ++s) {
        if (would_overflow(value, base, digit_value(*s))) {
            return out_of_range;
        }
        value = value * base + digit_value(*s);
    }
    if (s == digits || s[*s == '\n' ? 1 : 0] != '\0') {
        return invalid_argument;
    }
    *result = value;
    return 0;
}

int parse_u32_strict(const char* s, u32 base, u32* result) {
    u64 value = 0;
    if (const int status = parse_u64_strict(s, base, &value); status != 0) {
        return status;
    }
    if (value > UINT32_MAX) {
        return out_of_range;
    }
    *result = value;
    return 0;
}

} // namespace orvex
