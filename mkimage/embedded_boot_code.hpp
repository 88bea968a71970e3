#pragma once

#include "header/boot_code.hpp"

namespace orvex {

// The boot code that this program was built with.
boot_code embedded_boot_code();

} // namespace orvex
