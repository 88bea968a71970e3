#pragma once

#include "uefi/abi/system_table.hpp"

namespace orvex {

// As far as we read it.
struct EFI_LOADED_IMAGE_PROTOCOL {
    static constexpr guid GUID = {
        0x5b1b31a1, 0x9562, 0x11d2, {0x8e, 0x3f, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

    u32 Revision;
    EFI_HANDLE ParentHandle;
    EFI_SYSTEM_TABLE* SystemTable;
    EFI_HANDLE DeviceHandle;
    EFI_DEVICE_PATH_PROTOCOL* FilePath;
    void* Reserved;
    u32 LoadOptionsSize;
    const u8* LoadOptions;
};
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, DeviceHandle) == 0x0c);
static_assert(offsetof(EFI_LOADED_IMAGE_PROTOCOL, LoadOptions) == 0x1c);

} // namespace orvex
