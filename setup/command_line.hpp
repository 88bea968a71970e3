// The kernel's command line, as far as real mode can reach it: below 1 MiB.
#pragma once

#include <span>

#include "orvex/types.hpp"

namespace orvex {

// False only if there is a line, it can be read, and it lacks the word.
bool command_line_may_hold(const char* word);

// Whether the line gives the key a value that is not empty. `value` then holds as much as fits.
bool read_option_value(const char* key, std::span<char> value);

} // namespace orvex
