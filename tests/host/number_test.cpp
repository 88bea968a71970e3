/*
 * Checks the digit test and the two kinds of number parser in lib/number.hpp. The prefix parsers
 * take as many digits as they can, wrap on overflow and tell where they stopped. The strict ones
 * accept a whole text or return a negative status.
 */
#include <cctype>
#include <gtest/gtest.h>

#include "lib/number.hpp"

namespace orvex {
namespace {

TEST(Number, HexDigitsAreThoseOfC) {
    for (int c = -128; c < 256; ++c) {
        // Plain char may be negative, for which std::isxdigit is undefined, so c >= 0 is tested
        // first.
        EXPECT_EQ(isxdigit(c), c >= 0 && std::isxdigit(c) != 0) << c;
    }
}

TEST(Number, PrefixParserTakesWhatItCan) {
    // Base 0 goes by the prefix: "089" is octal and stops at the 8. 18446744073709551617 is 2^64 +
    // 1 and wraps to 1.
    const struct {
        const char* text;
        u32 base;
        u64 value;
        const char* rest;
    } cases[] = {
        {"0x1fZ", 0, 31, "Z"}, {"0XAb", 0, 0xab, ""}, {"0xg", 0, 0, "xg"},
        {"012", 0, 10, ""},    {"089", 0, 0, "89"},   {"19a", 0, 19, "a"},
        {"0xg", 16, 0, "g"},   {"ff", 16, 255, ""},   {"0x10", 10, 0, "x10"},
        {"-5", 10, 0, "-5"},   {" 5", 10, 0, " 5"},   {"18446744073709551617", 10, 1, ""},
    };
    for (const auto& [text, base, value, rest] : cases) {
        const char* end = nullptr;
        EXPECT_EQ(parse_u64_prefix(text, &end, base), value) << text;
        EXPECT_STREQ(end, rest) << text;
    }
    EXPECT_EQ(parse_signed_prefix("-0x10", nullptr, 0), -16);
    EXPECT_EQ(parse_signed_prefix("--1", nullptr, 0), 0);
    // -(2^32 + 1) keeps its low 32 bits, which are -1.
    EXPECT_EQ(parse_signed_prefix("-4294967297", nullptr, 10), -1);
    EXPECT_EQ(parse_decimal_prefix("04294967298x"), 2);
}

TEST(Number, StrictParserTakesAllOrNothing) {
    // Stays in the result whenever parsing fails. Overflow gives -34, even with a stray character
    // behind the digits, and malformed text -22. One leading plus and one final newline are
    // allowed.
    constexpr u64 untouched = 7;
    const struct {
        const char* text;
        u32 base;
        int status;
        u64 value = untouched;
    } cases[] = {
        {"10\n", 10, 0, 10},
        {"+0x10", 0, 0, 16},
        {"0777", 0, 0, 511},
        {"18446744073709551615", 10, 0, UINT64_MAX},
        {"ffffffffffffffff", 16, 0, UINT64_MAX},
        {"18446744073709551616", 10, -34},
        {"10000000000000000", 16, -34},
        {"99999999999999999999x", 10, -34},
        {"10\n\n", 10, -22},
        {"", 10, -22},
        {"+", 10, -22},
        {"-1", 10, -22},
        {"12 ", 10, -22},
        {"0x", 0, -22},
        {"08", 0, -22},
    };
    for (const auto& [text, base, status, value] : cases) {
        u64 result = untouched;
        EXPECT_EQ(parse_u64_strict(text, base, &result), status) << text;
        EXPECT_EQ(result, value) << text;
    }

    u32 result = 0;
    EXPECT_EQ(parse_u32_strict("4294967295", 10, &result), 0);
    EXPECT_EQ(parse_u32_strict("4294967296", 10, &result), -34);
    EXPECT_EQ(parse_u32_strict("abc", 10, &result), -22);
    // Still the value of the first call, as the failures wrote nothing.
    EXPECT_EQ(result, UINT32_MAX);
}

} // namespace
} // namespace orvex
