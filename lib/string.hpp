// NUL-terminated strings. Bytes compare as unsigned values.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

u32 strlen(const char* s);

// Never reads s[maxlen].
u32 strnlen(const char* s, u32 maxlen);

// The difference of the first two bytes that differ, or 0.
int strcmp(const char* a, const char* b);

// -1, 0 or +1.
int strncmp(const char* a, const char* b, u32 n);

// The NUL counts as part of the string.
const char* strchr(const char* s, int c);

const char* strstr(const char* haystack, const char* needle);

bool has_prefix(const char* text, const char* prefix);

// If the text begins with the prefix, or with the character, moves it past that.
bool take_prefix(const char*& text, const char* prefix);

inline bool take_prefix(const char*& text, char c) {
    const bool found = *text == c;
    text += found ? 1 : 0;
    return found;
}

} // namespace orvex
