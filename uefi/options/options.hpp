// The stub's own settings, which it takes from the kernel's command line.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

namespace log_level {
constexpr i32 quiet = 4; // errors only
constexpr i32 normal = 7;
constexpr i32 debug = 10;
} // namespace log_level

extern i32 stub_log_level;
extern i32 mem_encrypt_choice; // 1: on, -1: off, 0: not said
extern bool initrd_disabled;
extern bool no_chunked_reads;
extern bool pci_dma_disable_requested;

// Accepted, and without effect: the stub neither randomises nor sets a virtual map.
extern bool nokaslr_flag;
extern bool novamap_requested;
extern bool reserved_efi_flag;

bool reserved_flag_query();

// Acts on each word up to a bare "--", and cuts the line into pieces as it goes. Words that it does
// not know are the kernel's.
void apply_stub_options(char* line);

} // namespace orvex
