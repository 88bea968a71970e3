// The words of a command line, and the lists inside them.
#pragma once

namespace orvex {

char* skip_whitespace(char* text);

// Cuts "param" or "param=value" out of the text, in place, and returns where the next token starts.
// Double quotes protect white space; those around the token or the value are removed. Without an
// '=' the value is null.
char* split_next_param(char* text, const char*& param, const char*& value);

// Lists are separated by commas, and their elements are not trimmed.

constexpr bool is_element_end(char c) {
    return c == ',' || c == '\0';
}

// Past the next comma, or at the NUL.
const char* next_element(const char* list);

// Whether the element that the list begins with is this word.
bool element_is(const char* list, const char* word);

bool csv_list_has(const char* list, const char* word);

} // namespace orvex
