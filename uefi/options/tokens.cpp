#include "uefi/options/tokens.hpp"

#include "lib/string.hpp"
#include "uefi/options/character_class.hpp"

namespace orvex {

char* skip_whitespace(char* text) {
    while (is_white_space(*text)) {
        ++text;
    }
    return text;
}

char* split_next_param(char* text, const char*& param, const char*& value) {
    bool opened_with_quote = *text == '"';
    char* const start = opened_with_quote ? text + 1 : text;

    char* equals = nullptr;
    char* end = start;
    for (bool quoted = opened_with_quote; *end != '\0' && (quoted || !is_white_space(*end));
         ++end) {
        // A parameter is never empty, so an '=' in the first place is part of it.
        if (*end == '=' && equals == nullptr && end != start) {
            equals = end;
        } else if (*end == '"') {
            quoted = !quoted;
        }
    }

    param = start;
    value = nullptr;
    if (equals != nullptr) {
        *equals = '\0';
        value = equals + 1;
        opened_with_quote |= take_prefix(value, "\"");
    }
    if (opened_with_quote && end != start && end[-1] == '"') {
        end[-1] = '\0';
    }
    if (*end != '\0') {
        *end++ = '\0';
    }
    return skip_whitespace(end);
}

const char* next_element(const char* list) {
    while (!is_element_end(*list)) {
        ++list;
    }
    return *list == ',' ? list + 1 : list;
}

bool element_is(const char* list, const char* word) {
    return take_prefix(list, word) && is_element_end(*list);
}

bool csv_list_has(const char* list, const char* word) {
    for (; *list != '\0'; list = next_element(list)) {
        if (element_is(list, word)) {
            return true;
        }
    }
    return false;
}

} // namespace orvex
