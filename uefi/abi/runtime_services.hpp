#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

inline constexpr guid EFI_GLOBAL_VARIABLE = {
    0x8be4df61, 0x93ca, 0x11d2, {0xaa, 0x0d, 0x00, 0xe0, 0x98, 0x03, 0x2b, 0x8c}};

constexpr u32 EFI_VARIABLE_NON_VOLATILE = 0x01;

struct EFI_RUNTIME_SERVICES {
    EFI_TABLE_HEADER Hdr;
    unused_slot GetTime, SetTime, GetWakeupTime, SetWakeupTime;
    unused_slot SetVirtualAddressMap, ConvertPointer;
    EFI_STATUS (*GetVariable)(const char16_t*, const guid*, u32* attributes, u32* bytes, void*);
    unused_slot GetNextVariableName;
    EFI_STATUS (*SetVariable)(const char16_t*, const guid*, u32 attributes, u32 bytes, const void*);
};
static_assert(offsetof(EFI_RUNTIME_SERVICES, GetVariable) == 0x30);
static_assert(offsetof(EFI_RUNTIME_SERVICES, SetVariable) == 0x38);

} // namespace orvex
