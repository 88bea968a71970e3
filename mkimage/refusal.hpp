#pragma once

#include <sstream>
#include <stdexcept>

#include "orvex/types.hpp"

namespace orvex {

// Why no image can be made: one line for the user, with the cause and, if there is one, the remedy.
struct refusal : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline std::string hex(u64 value) {
    std::ostringstream text;
    text << "0x" << std::hex << value;
    return text.str();
}

} // namespace orvex
