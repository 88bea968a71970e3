// Where a kernel is linked, and where it may find itself.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// The physical link address. No kernel is placed below it.
constexpr u32 kernel_link_base = 0x1000000;

// The virtual address that the kernel's first byte is linked at.
constexpr u32 kernel_link_virtual_base = 0xc1000000;

// A kernel lands on a multiple of the first, unless its loader asks for less; the second is the
// least that a loader may ask for.
constexpr u32 kernel_preferred_alignment = 0x200000;
constexpr u32 kernel_minimum_alignment = 0x2000;

// Under UEFI the kernel's last byte lies at or below this address.
constexpr u32 kernel_highest_address = 0x1fffffff;

} // namespace orvex
