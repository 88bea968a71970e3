#pragma once

#include "uefi/abi/boot_services.hpp"
#include "uefi/abi/console.hpp"
#include "uefi/abi/runtime_services.hpp"

namespace orvex {

constexpr u64 EFI_SYSTEM_TABLE_SIGNATURE = 0x5453595320494249;

struct EFI_CONFIGURATION_TABLE {
    guid VendorGuid;
    void* VendorTable;
};
static_assert(sizeof(EFI_CONFIGURATION_TABLE) == 20);

struct EFI_SYSTEM_TABLE {
    EFI_TABLE_HEADER Hdr;
    const char16_t* FirmwareVendor;
    u32 FirmwareRevision;
    EFI_HANDLE ConsoleInHandle;
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* ConIn;
    EFI_HANDLE ConsoleOutHandle;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
    EFI_HANDLE StandardErrorHandle;
    EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* StdErr;
    EFI_RUNTIME_SERVICES* RuntimeServices;
    EFI_BOOT_SERVICES* BootServices;
    u32 NumberOfTableEntries;
    EFI_CONFIGURATION_TABLE* ConfigurationTable;
};
static_assert(offsetof(EFI_SYSTEM_TABLE, ConOut) == 0x2c);
static_assert(offsetof(EFI_SYSTEM_TABLE, BootServices) == 0x3c);
static_assert(sizeof(EFI_SYSTEM_TABLE) == 0x48);

} // namespace orvex
