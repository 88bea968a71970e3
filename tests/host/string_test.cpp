/*
 * Compares the string and memory routines of lib with those of the C library. Unqualified names
 * are the project's own, because lookup finds them in the namespace first, and std:: marks the
 * reference. Results that C leaves open are spelled out.
 */
#include <cstring>
#include <gtest/gtest.h>
#include <numeric>

#include "lib/memory.hpp"
#include "lib/string.hpp"

namespace orvex {
namespace {

TEST(String, SearchesAgreeWithTheCLibrary) {
    // The bytes above 0x7f catch comparisons that treat characters as signed.
    const char* const texts[] = {"", "a", "b", "ab", "aab", "abc", "abd", "\x80", "a\xff"};
    for (const char* a : texts) {
        EXPECT_EQ(strlen(a), std::strlen(a));
        for (const char* b : texts) {
            SCOPED_TRACE(std::string(a) + ", " + b);
            EXPECT_EQ(strstr(a, b), std::strstr(a, b));
            // For an empty b this looks for the terminator itself.
            EXPECT_EQ(strchr(a, *b), std::strchr(a, *b));
            for (u32 n = 0; n < 5; ++n) {
                const int order = std::strncmp(a, b, n);
                // C promises just a sign, whereas this strncmp gives exactly -1, 0 or 1.
                EXPECT_EQ(strncmp(a, b, n), (order > 0) - (order < 0));
            }
        }
    }
}

TEST(String, StrcmpGivesTheDifferenceOfUnsignedBytes) {
    EXPECT_EQ(strcmp("ab", "ab"), 0);
    EXPECT_EQ(strcmp("a", "b"), -1);
    EXPECT_EQ(strcmp("ab", "a"), 'b');
    // 255 - 97.
    EXPECT_EQ(strcmp("\xff", "a"), 158);
}

TEST(String, BoundedRoutinesStopAtTheirBound) {
    const char unterminated[] = {'a', 'b', 'c'};
    EXPECT_EQ(strnlen(unterminated, 3), 3);
    EXPECT_FALSE(bytes_differ(unterminated, "abd", 2));
    EXPECT_TRUE(bytes_differ(unterminated, "abd", 3));
    EXPECT_TRUE(bytes_differ_2(unterminated, "abd", 3));
}

TEST(Memory, MovesAndFillsAgreeWithTheCLibraryAtEveryOverlapAndLength) {
    for (u32 to = 0; to < 12; ++to) {
        for (u32 n = 0; n < 12; ++n) {
            // The source starts at 6, so the destination lies before, on and behind it. The
            // highest byte written is 21, and the rest shows any excess.
            std::array<u8, 24> ours;
            std::iota(ours.begin(), ours.end(), 0);
            auto theirs = ours;

            memmove(&ours[to], &ours[6], n);
            std::memmove(&theirs[to], &theirs[6], n);
            EXPECT_EQ(ours, theirs) << n << " bytes to " << to;

            // Only the low byte, 0xa5, may be used.
            memset(&ours[to], 0x1a5, n);
            std::memset(&theirs[to], 0xa5, n);
            EXPECT_EQ(ours, theirs) << n << " bytes at " << to;
        }
    }
}

} // namespace
} // namespace orvex
