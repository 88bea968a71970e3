// The text that the image was started with: UTF-16 at any address, which need not end with a NUL.
#pragma once

#include <span>

#include "orvex/types.hpp"

namespace orvex {

// Some firmware hands over a whole EFI_LOAD_OPTION in place of the text. If this is one, narrows it
// to its OptionalData, and warns the first time.
void unwrap_load_option(std::span<const u8>& options);

extern bool quirk_warned_descriptor;
extern bool quirk_warned_optional_data;

// How many bytes of UTF-8 the text gives up to its first NUL or line feed. If that is more than a
// command line holds, says so and gives the length up to the last unquoted white space that fits.
u32 command_line_length(std::span<const u8> text);

constexpr u32 longest_file_name = 255;
using file_name = char16_t[longest_file_name + 1];

// Finds the next `option` anywhere in the text, stores the name that follows it without leading
// separators, and moves the text past both. False if there is none.
bool take_file_name(std::span<const u8>& text, const char16_t* option, u32 option_bytes,
                    file_name& name);

} // namespace orvex
