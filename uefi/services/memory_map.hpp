// The firmware's memory map.
#pragma once

#include "orvex/firmware_tables.hpp"
#include "uefi/abi/memory.hpp"

namespace orvex {

// How many descriptors a map may gain between two readings, by our own allocations.
constexpr u32 memory_map_slack = 8;

enum class map_use : u8 {
    own,     // the caller frees it
    install, // it stays in the configuration table for the kernel
};

// Nothing stays allocated or installed after a failure.
EFI_STATUS fetch_memory_map(memory_map_buffer*& map, map_use use);

// Reads the present map into a buffer that exists. Calls no service but GetMemoryMap.
EFI_STATUS read_memory_map(memory_map_buffer& map);

// Takes an installed map out of the configuration table, and frees it.
void withdraw_memory_map(memory_map_buffer* map);

// The descriptors of a map, at the firmware's stride.
class descriptor_array {
public:
    descriptor_array(u32 address, u32 bytes, u32 stride)
        : address_(address), stride_(stride), size_(bytes / stride) {}
    explicit descriptor_array(const memory_map_buffer& map)
        : descriptor_array(address_of(map.descriptors()), map.map_bytes, map.descriptor_size) {}

    u32 size() const { return size_; }
    const EFI_MEMORY_DESCRIPTOR& operator[](u32 index) const {
        return *pointer_to<const EFI_MEMORY_DESCRIPTOR>(address_ + index * stride_);
    }

private:
    u32 address_;
    u32 stride_;
    u32 size_;
};

} // namespace orvex
