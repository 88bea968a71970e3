/*
 * Tests the formatter of lib/format.hpp, which is the unqualified snprintf here, while
 * std::snprintf serves as the reference. Integers are compared with the C library over many
 * combinations of flags, size and type. Tables cover what differs from C or has no portable answer
 * there, above all UTF-16 text turned into UTF-8. The last tests pass exact or short buffers to
 * see that nothing is read or written beyond them.
 */
#include <cstdio>
#include <gtest/gtest.h>
#include <random>

#include "lib/format.hpp"

namespace orvex {
namespace {

using namespace std::string_literals;

// Takes the length from the return value, so zero characters inside the text survive. As that
// value is the full length even when the text is cut, a result must fit into the 128 bytes.
std::string text_of(const char* format, auto... arguments) {
    char buffer[128];
    return {buffer, buffer + snprintf(buffer, sizeof buffer, format, arguments...)};
}

void expect_as_in_c(const std::string& format, auto value) {
    char expected[128];
    std::snprintf(expected, sizeof expected, format.c_str(), value);
    EXPECT_EQ(text_of(format.c_str(), value), expected) << format;
}

TEST(Format, IntegersAgreeWithTheCLibrary) {
    for (const char* flags : {"", "-", "0", "+", " ", "#", "+ ", "-0", "#0", "+0", "-#"}) {
        for (const char* size : {"", "7", ".", ".4", "9.4", "3.12"}) {
            for (const char* kind : {"d", "i", "u", "o", "x", "X", "hd", "hu", "hhd", "hhx"}) {
                // 0x181ff is chosen for the short types: its low 16 bits are negative as a short,
                // and its low 8 bits are -1 as a signed char.
                for (const int value : {1, 8, -42, 0x181ff, INT32_MIN + 1}) {
                    expect_as_in_c("%"s + flags + size + kind, value);
                }
            }
        }
    }
    std::mt19937_64 random(1);
    for (int i = 0; i < 2000; ++i) {
        // The two extremes come first. The growing shift then yields numbers of every width, and
        // the fixed seed makes them the same in each run.
        const u64 value = i == 0 ? UINT64_MAX : i == 1 ? INT64_MIN : random() >> i % 64;
        for (const char* format : {"%llu", "%lld", "%llo", "%llx"}) {
            expect_as_in_c(format, value);
        }
    }
}

TEST(Format, OtherDirectives) {
    const char* const null = nullptr;
    // A long has 32 bits here, an unknown directive ends the text, and a null string prints as
    // "(null)" only if the precision leaves room for all six characters.
    const std::pair<std::string, std::string> cases[] = {
        {text_of("%d|%#x|%#o|%#.0x|%.0d|%#.0o", 0, 0, 0, 0, 0, 0), "0|0x0|0|||0"},
        {text_of("%*d|%*d|%.*d|%03.*d", 3, 1, -3, 1, 3, 7, -3, 7), "  1|1  |007|007"},
        {text_of("%p|%#p", pointer_to<u8>(0x1f), pointer_to<u8>(0x1f)), "0000001f|0x0000001f"},
        {text_of("%lx %ld", -1, -1), "ffffffff -1"},
        {text_of("%03c|%.0c|%c", 'D', 'E', 0), "  D|E|\0"s},
        {text_of("%04s|%-4s|%.2s", "ab", "ab", "abc"), "  ab|ab  |ab"},
        {text_of("%s|%ls|%.5s|%.6s", null, null, null, null), "(null)|(null)||(null)"},
        {text_of("a%fb"), "a"},
        {text_of("a%5%b"), "a"},
        {text_of("a%%b%"), "a%b"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text, expected);
    }
}

TEST(Format, Utf16BecomesUtf8InWholeCharacters) {
    // Width and precision count UTF-8 bytes, and a character that does not fit is dropped whole:
    // of "Aé€", two bytes hold only A, three hold Aé.
    const std::pair<std::string, std::string> cases[] = {
        {text_of("%ls", u"Aé€😀B"), "Aé€😀B"},
        {text_of("%ls", u"\xd800-\xdc00"), "\ufffd-\ufffd"},
        {text_of("%lc|%lc|%lc", u'é', 0xd800, 0), "é|\ufffd|"},
        {text_of("%.2ls|%.3ls", u"Aé€", u"Aé€"), "A|Aé"},
        {text_of("%.3ls|%.4ls", u"😀", u"😀"), "|😀"},
        {text_of("%.3ls|%.4ls", u"\xd800-", u"\xd800-"), "|\ufffd-"},
        {text_of("%.3ls", u"\xd83d\xd800"), ""},
        {text_of("%5ls|%-5ls|", u"€", u"€"), "  €|€  |"},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(text, expected);
    }
}

// The sanitizer objects to any unit that is read too many.
TEST(Format, PrecisionKeepsUnterminatedUtf16FromBeingOverrun) {
    // a and é take 1 + 2 bytes, which uses up the precision of 3 before a third unit is needed.
    const std::vector<char16_t> units{u'a', u'é'};
    EXPECT_EQ(text_of("%.3ls", units.data()), "aé");
    EXPECT_EQ(text_of("%.0ls", units.data() + units.size()), "");
}

TEST(Format, CutTextIsTerminatedAndHoldsNoHalfCharacter) {
    // Indexed by the buffer size; the dots show bytes left alone. With size 4 or 5 the € does not
    // fit, so the text ends behind AB and the last byte within the size is zeroed as well.
    const std::string expected[] = {
        ".......",    "\0......"s,  "A\0....."s, "AB\0...."s,
        "AB\0\0..."s, "AB\0.\0.."s, "AB€\0."s,   "AB€C\0"s,
    };
    for (u32 size = 0; size < std::size(expected); ++size) {
        std::string buffer = ".......";
        EXPECT_EQ(snprintf(buffer.data(), size, "A%lsC", u"B€"), 6);
        EXPECT_EQ(buffer, expected[size]) << size;
    }
}

} // namespace
} // namespace orvex
