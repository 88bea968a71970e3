// The user's kernel: what of it is loaded, checked against what the boot code can do with it.
#pragma once

#include <span>
#include <vector>

#include "orvex/types.hpp"

namespace orvex {

// Offsets and sizes count from the kernel's first byte in memory.

struct kernel_segment {
    u32 offset;
    u32 memory_size;
    u32 flags;
    std::span<const u8> contents; // in the kernel's file

    u32 contents_end() const { return offset + contents.size(); }
    u32 memory_end() const { return offset + memory_size; }
};

struct kernel {
    std::vector<kernel_segment> segments; // ascending, apart, and none empty
    std::vector<u32> relocation_list;     // link-time virtual addresses, ascending
    u32 entry = 0;
    u32 code_size = 0;
    u32 contents_end = 0; // the end of the file-backed data
    u32 footprint = 0;    // the end of all data
};

enum class relocations_are { required, optional };

kernel read_kernel(std::span<const u8> file, relocations_are relocations);

// Refuses a kernel that needs more than the memory in which the UEFI stub may place it.
void check_fits_uefi_window(u64 memory_size);

} // namespace orvex
