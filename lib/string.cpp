#include "lib/string.hpp"

#include "lib/memory.hpp"

namespace orvex {

u32 strlen(const char* s) {
    return strnlen(s, UINT32_MAX);
}

u32 strnlen(const char* s, u32 maxlen) {
    u32 length = 0;
    while (length < maxlen && s[length] != '\0') {
        ++length;
    }
    return length;
}

int strcmp(const char* a, const char* b) {
    while (*a == *b && *a != '\0') {
        ++a;
        ++b;
    }
    return static_cast<u8>(*a) - static_cast<u8>(*b);
}

int strncmp(const char* a, const char* b, u32 n) {
    for (; n != 0; --n, ++a, ++b) {
        if (*a != *b) {
            return static_cast<u8>(*a) < static_cast<u8>(*b) ? -1 : 1;
        }
        if (*a == '\0') {
            break;
        }
    }
    return 0;
}

const char* strchr(const char* s, int c) {
    for (; *s != static_cast<char>(c); ++s) {
        if (*s == '\0') {
            return nullptr;
        }
    }
    return s;
}

const char* strstr(const char* haystack, const char* needle) {
    const u32 needle_length = strlen(needle);
    const u32 haystack_length = strlen(haystack);
    for (u32 offset = 0; offset + needle_length <= haystack_length; ++offset) {
        if (!bytes_differ(haystack + offset, needle, needle_length)) {
            return haystack + offset;
        }
    }
    return nullptr;
}

bool has_prefix(const char* text, const char* prefix) {
    return strncmp(text, prefix, strlen(prefix)) == 0;
}

bool take_prefix(const char*& text, const char* prefix) {
    if (!has_prefix(text, prefix)) {
        return false;
    }
    text += strlen(prefix);
    return true;
}

} // namespace orvex
