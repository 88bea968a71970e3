#pragma once

#include "orvex/boot_info_page.hpp"

namespace orvex {

// Whether the firmware enforces Secure Boot. This only informs the kernel.
secure_boot query_secure_boot_state();

} // namespace orvex
