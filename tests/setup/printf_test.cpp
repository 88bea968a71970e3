// The setup's formatted print, on the host.
#include <gtest/gtest.h>

#include "setup/console.hpp"
#include "setup/printf.hpp"

namespace {

// Compiles the setup's printf into a host program and compares its results with fixed strings. The
// setup's console function is defined at the end of the file and appends to this string, so
// printf() can be checked against sprintf(). format() does both for each directive and clears the
// string first.
std::string console;

// Formats in both ways, which must agree.
template <class... Arguments>
std::string format(const char* directives, Arguments... arguments) {
    char buffer[2048];
    const int length = orvex::sprintf(buffer, directives, arguments...);
    console.clear();
    EXPECT_EQ(orvex::printf(directives, arguments...), length);
    EXPECT_EQ(console, buffer);
    // Built from the length, so that a NUL inside the text survives.
    return {buffer, buffer + length};
}

// Some results differ from standard C: the prefix of %#o stays before a 0, %.0d prints a 0, and
// the 0 flag works beside a precision. A width includes the prefix, so %#08x gives 0x0000be.
TEST(SetupPrintf, Numbers) {
    const struct {
        const char* directives;
        int value;
        const char* expected;
    } cases[] = {
        {"%03X", 0x1f, "01F"},
        {"%4d|", 5, "   5|"},
        {"%#x", 0, "0x0"},
        {"%#o", 0, "00"},
        {"%#X", 0xbe, "0XBE"},
        {"%#8x", 0xbe, "    0xbe"},
        {"%#08x", 0xbe, "0x0000be"},
        {"%#d", 7, "7"},
        {"%.0d", 0, "0"},
        {"%.d", 7, "7"},
        {"% +i", 5, "+5"},
        {"%+ u", 5, "5"},
        {"%-+5d", 42, "+42  "},
        {"% 05d", 42, " 0042"},
        {"%05d", -5, "-0005"},
        {"%-05d", -5, "-5   "},
        {"%08.3d", 5, "00000005"},
        {"%8.3d", 5, "     005"},
        {"%u", -1, "4294967295"},
        {"%d", INT32_MIN, "-2147483648"},
        {"%o", -1, "37777777777"},
        {"%hd", 0x1ffff, "-1"},
        {"%hu", -1, "65535"},
        {"%ld", -70000, "-70000"},
        {"%Lx", 0xabcde, "abcde"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format(c.directives, c.value), c.expected) << c.directives;
    }
    // A negative width from an argument means left alignment.
    EXPECT_EQ(format("%*d|%.*d|%0*d", -4, 7, -3, 8, 3, 9), "7   |8|009");

    const auto* pointer = reinterpret_cast<void*>(0x1f);
    EXPECT_EQ(format("%p %#p %3p", pointer, pointer, pointer), "0000001F 0X00001F  1F");
}

TEST(SetupPrintf, Texts) {
    // There is no NUL at the end, so %5.3s must stop reading after three characters. The negative
    // precision in the same call counts as 0 and prints nothing.
    const char unterminated[] = {'a', 'b', 'c'};
    EXPECT_EQ(format("%03c|%-3c|", 'A', 'B'), "  A|B  |");
    EXPECT_EQ(format("%-7s|%2s|%5.3s|%.*s|", "80x25", "long", unterminated, -1, "none"),
              "80x25  |long|  abc||");

    int count = 0;
    EXPECT_EQ(format("%3d%n!", 1, &count), "  1!");
    EXPECT_EQ(count, 3);
}

TEST(SetupPrintf, OddDirectivesAreCopied) {
    // The second l or h is the unknown character that gets copied after the percent sign. The star
    // takes the 9 as a width, which leaves the 1 for %d.
    EXPECT_EQ(format("%lld %hhd %-5y %5% %*% %d", 9, 1), "%ld %hd %y % % 1");
    for (const char* cut : {"abc%", "abc%-", "abc%5.", "abc%l"}) {
        EXPECT_EQ(format(cut), "abc%");
    }
}

TEST(SetupPrintf, ConsoleGetsAnyLengthUpToTheFirstNul) {
    EXPECT_EQ(format("%1500d", 1).size(), 1500);
    EXPECT_EQ(format("a%cb", 0), std::string("a\0b", 3));
    EXPECT_EQ(console, "a");
}

} // namespace

void orvex::bios_console_put_char(char ch) {
    console += ch;
}
