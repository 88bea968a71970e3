/*
 * Tests the search for options in a command line that is read through a callback, one character at
 * a time, by segment base and offset. The tests put their text into line, and read_line serves it
 * as if it lay at line_address. Both searches see no further than the end of the 64 KiB segment.
 */
#include <gtest/gtest.h>

#include "lib/option_search.hpp"

namespace orvex {
namespace {

// Not a multiple of 16, so the window is 8 bytes short of 64 KiB.
constexpr u32 line_address = 0x9fff8;
constexpr u32 window_size = 0x10000 - 8;

std::string line;

// Base 0x9fff0 with offset 8 is index 0. Reading at line.size() yields the terminating zero, which
// std::string guarantees.
char read_line(u32 base, u16 offset) {
    EXPECT_EQ(base % 16, 0);
    return line[base + offset - line_address];
}

TEST(OptionSearch, FindsTheFirstWholeWord) {
    const std::string to_the_end(window_size - 5, ' ');
    // Positions count from 1, and 0 means not found. In the last case the word fills the window,
    // so the space that would end it is out of reach.
    const std::pair<std::string, i32> cases[] = {
        {"debug", 1},
        {"x debug debug", 3},
        {"debugx debug", 8},
        {"deb debug", 5},
        {"\tdebug\n", 2},
        {"debug=1 xdebug debug\x80", 0},
        {"", 0},
        {to_the_end.substr(1) + "debug ", window_size - 5},
        {to_the_end + "debug ", 0},
    };
    for (const auto& [text, position] : cases) {
        line = text;
        EXPECT_EQ(option_word_lookup(line_address, "debug", read_line), position) << text.size();
        EXPECT_EQ(option_word_lookup(line_address, "", read_line), 0);
    }
    EXPECT_EQ(option_word_lookup(0, "debug", read_line), -1);
}

TEST(OptionSearch, CopiesTheLastValue) {
    const struct {
        std::string text;
        const char* key;
        u32 size;
        i32 length;
        const char* value;
    } cases[] = {
        {"a=1 b=2 a=345", "a", 8, 3, "345"},
        {"a=1 b=2 a=345", "a", 3, 3, "34"},
        {"a=1 b=2 a=345", "a", 0, 3, "before"},
        {"xa=1 ab=1 a", "a", 8, -1, ""},
        {"a=xyz a=", "a", 8, 0, ""},
        {"a=b=c", "a", 8, 3, "b=c"},
        {"a=b=c", "a=b", 8, 1, "c"},
        {"=zz", "", 8, 2, "zz"},
        {std::string(window_size - 4, ' ') + "a=1234", "a", 8, 2, "12"},
    };
    for (const auto& [text, key, size, length, value] : cases) {
        line = text;
        char buffer[8] = "before";
        EXPECT_EQ(option_value_lookup(line_address, key, buffer, size, read_line), length);
        EXPECT_STREQ(buffer, value);
    }

    char buffer[8] = "before";
    EXPECT_EQ(option_value_lookup(0, "a", buffer, sizeof buffer, read_line), -1);
    // Without a line the buffer is left as it was, unlike for a missing key.
    EXPECT_STREQ(buffer, "before");
}

} // namespace
} // namespace orvex
