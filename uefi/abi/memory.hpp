#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

enum EFI_MEMORY_TYPE : u32 {
    EfiReservedMemoryType,
    EfiLoaderCode,
    EfiLoaderData,
    EfiBootServicesCode,
    EfiBootServicesData,
    EfiRuntimeServicesCode,
    EfiRuntimeServicesData,
    EfiConventionalMemory,
    EfiUnusableMemory,
    EfiACPIReclaimMemory,
    EfiACPIMemoryNVS,
    EfiMemoryMappedIO,
    EfiMemoryMappedIOPortSpace,
    EfiPalCode,
    EfiPersistentMemory,
};

constexpr u64 EFI_MEMORY_XP = 0x4000;
constexpr u64 EFI_MEMORY_MORE_RELIABLE = 0x10000;
constexpr u64 EFI_MEMORY_RO = 0x20000;
constexpr u64 EFI_MEMORY_HOT_PLUGGABLE = 0x100000;

// In a map these lie further apart than their size; the firmware says how far.
struct EFI_MEMORY_DESCRIPTOR {
    EFI_MEMORY_TYPE Type;
    u32 padding;
    u64 PhysicalStart;
    u64 VirtualStart;
    u64 NumberOfPages;
    u64 Attribute;
};
static_assert(offsetof(EFI_MEMORY_DESCRIPTOR, PhysicalStart) == 0x08);
static_assert(sizeof(EFI_MEMORY_DESCRIPTOR) == 0x28);

struct EFI_MEMORY_ATTRIBUTE_PROTOCOL {
    using self = EFI_MEMORY_ATTRIBUTE_PROTOCOL;
    static constexpr guid GUID = {
        0xf4560cf6, 0x40ec, 0x4b4a, {0xa1, 0x92, 0xbf, 0x1d, 0x57, 0xd0, 0xb1, 0x89}};

    EFI_STATUS (*GetMemoryAttributes)(self*, u64 base, u64 length, u64* attributes);
    EFI_STATUS (*SetMemoryAttributes)(self*, u64 base, u64 length, u64 attributes);
    EFI_STATUS (*ClearMemoryAttributes)(self*, u64 base, u64 length, u64 attributes);
};

} // namespace orvex
