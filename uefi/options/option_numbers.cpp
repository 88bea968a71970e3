#include "uefi/options/option_numbers.hpp"

#include "lib/number.hpp"
#include "lib/string.hpp"

namespace orvex {

next_int parse_next_int(const char** cursor, i32* value) {
    if (cursor == nullptr || *cursor == nullptr || **cursor == '\0') {
        return next_int::none;
    }
    const char* digits = *cursor;
    const bool negative = take_prefix(digits, "-");
    const u32 magnitude = parse_u64_prefix(digits, cursor, 0);
    if (value != nullptr) {
        *value = static_cast<i32>(negative ? -magnitude : magnitude);
    }
    if (*cursor == digits) {
        return next_int::none;
    }
    if (take_prefix(*cursor, ",")) {
        return next_int::before_comma;
    }
    return **cursor == '-' ? next_int::before_hyphen : next_int::last;
}

const char* parse_int_list(const char* text, i32 count, i32* values) {
    i32 stored = 0;
    for (bool more = true; more && stored + 1 < count;) {
        i32 first;
        const next_int found = parse_next_int(&text, &first);
        if (found == next_int::none) {
            break;
        }
        i32 last = first;
        more = found == next_int::before_comma;
        if (found == next_int::before_hyphen) {
            last = parse_signed_prefix(text + 1, &text, 0);
            more = first <= last && take_prefix(text, ",");
        }
        for (i64 value = first; value <= last && stored + 1 < count; ++value) {
            values[++stored] = static_cast<i32>(value);
        }
    }
    values[0] = stored;
    return text;
}

u64 parse_size_with_suffix(const char* text, const char** end) {
    constexpr u32 bits_per_step = 10;
    const char* const suffixes = "KkMmGgTtPpEe";

    u64 size = parse_u64_prefix(text, &text, 0);
    if (const char* suffix = strchr(suffixes, *text); suffix != nullptr && *text != '\0') {
        size <<= ((suffix - suffixes) / 2 + 1) * bits_per_step;
        ++text;
    }
    if (end != nullptr) {
        *end = text;
    }
    return size;
}

} // namespace orvex
