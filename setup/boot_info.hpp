// The page that the setup fills for the kernel.
#pragma once

#include "orvex/boot_info_page.hpp"

namespace orvex {

extern boot_info_page setup_boot_info;

// Copies the header as the loader left it. From then on only the copy is read.
void adopt_loader_header();

} // namespace orvex
