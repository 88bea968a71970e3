// What kind of character a byte is, taken as Latin-1.
#pragma once

#include <array>

#include "orvex/types.hpp"

namespace orvex {

namespace character_class {
constexpr u8 upper_case = 0x01;
constexpr u8 lower_case = 0x02;
constexpr u8 digit = 0x04;
constexpr u8 control = 0x08;
constexpr u8 punctuation = 0x10;
constexpr u8 white_space = 0x20;
constexpr u8 hex_letter = 0x40;
constexpr u8 hard_space = 0x80;
} // namespace character_class

extern const std::array<u8, 256> character_class_table;

inline bool is_white_space(u8 byte) {
    return (character_class_table[byte] & character_class::white_space) != 0;
}

} // namespace orvex
