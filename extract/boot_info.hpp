// The boot_info_page in use, and the command line that it names.
#pragma once

#include "orvex/boot_info_page.hpp"

namespace orvex {

extern boot_info_page* active_boot_info;

// If the loader built the page without clearing it, clears all that such a loader cannot have
// meant to say.
void sanitise_boot_info(boot_info_page& page);

u32 cmdline_address();

// The searches of lib/option_search.hpp, on that line.
i32 find_option_word(const char* word);
i32 find_option_value(const char* key, char* buf, u32 size);

} // namespace orvex
