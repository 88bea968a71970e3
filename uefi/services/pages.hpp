// Whole pages of firmware memory.
#pragma once

#include "uefi/abi/memory.hpp"

namespace orvex {

// Right even for sizes that cannot be rounded up in 32 bits.
constexpr u32 pages_for(u32 size) {
    return size / page_size + (size % page_size != 0 ? 1 : 0);
}

// Both allocators store the address only when they succeed.

// Loader data whose last page ends at or below `highest`.
EFI_STATUS alloc_pages_below(u32 size, u32& address, u32 highest);

// A block between `lowest` and `highest`. Of all the aligned places where it fits, in the order of
// the firmware's map, seed 0 takes the first and seed 0xffffffff the last.
EFI_STATUS alloc_at_random_slot(u32 size, u32 alignment, u32& address, u32 seed,
                                EFI_MEMORY_TYPE type, u32 lowest, u32 highest);

// Does nothing with a size of 0.
void release_pages(u32 size, u32 address);

} // namespace orvex
