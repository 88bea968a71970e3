// The numbers that assembly sources need. C++ that includes this file proves them.
#pragma once

#define CODE_SELECTOR 0x10
#define DATA_SELECTOR 0x18

#define KERNEL_LINK_BASE 0x1000000

// Offsets in the boot_info_page.
#define PAGE_STARTUP_STACK_WORD 0x1e4
#define PAGE_LOAD_ALIGNMENT 0x230
#define PAGE_REQUIRED_MEMORY_SIZE 0x260

#ifndef __ASSEMBLER__
#include "orvex/boot_info_page.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {
static_assert(KERNEL_LINK_BASE == kernel_link_base);
static_assert(PAGE_STARTUP_STACK_WORD == offsetof(boot_info_page, startup_stack_word));
static_assert(PAGE_LOAD_ALIGNMENT == offsetof(boot_info_page, header.load_alignment));
static_assert(PAGE_REQUIRED_MEMORY_SIZE == offsetof(boot_info_page, header.required_memory_size));
} // namespace orvex
#endif
