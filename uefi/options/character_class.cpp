#include "uefi/options/character_class.hpp"

namespace orvex {

constexpr std::array<u8, 256> character_class_table = [] {
    using namespace character_class;
    constexpr struct {
        u8 first;
        u8 last;
        u8 classes;
    } runs[] = {
        {0x00, 0x08, control},
        {'\t', '\r', control | white_space},
        {0x0e, 0x1f, control},
        {' ', ' ', white_space | hard_space},
        {'!', '/', punctuation},
        {'0', '9', digit},
        {':', '@', punctuation},
        {'A', 'F', upper_case | hex_letter},
        {'G', 'Z', upper_case},
        {'[', '`', punctuation},
        {'a', 'f', lower_case | hex_letter},
        {'g', 'z', lower_case},
        {'{', '~', punctuation},
        {0x7f, 0x7f, control},
        {0xa0, 0xa0, white_space | hard_space},
        {0xa1, 0xbf, punctuation},
        {0xc0, 0xd6, upper_case},
        {0xd7, 0xd7, punctuation},
        {0xd8, 0xde, upper_case},
        {0xdf, 0xf6, lower_case},
        {0xf7, 0xf7, punctuation},
        {0xf8, 0xff, lower_case},
    };
    std::array<u8, 256> table{};
    for (const auto& run : runs) {
        for (u32 byte = run.first; byte <= run.last; ++byte) {
            table[byte] = run.classes;
        }
    }
    return table;
}();

} // namespace orvex
