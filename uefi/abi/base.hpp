// The ground of the UEFI declarations in this directory, which carry the standard's names.
//
// UEFI on IA32 calls as cdecl does, and its native integer is a u32. Unlike our compiler it aligns
// a u64 member to 8, so the padding is written out. Services that we never call are unused_slots.
#pragma once

#include "orvex/guid.hpp"

namespace orvex {

enum EFI_STATUS : u32 {
    EFI_SUCCESS = 0,
    EFI_LOAD_ERROR = 0x80000001,
    EFI_INVALID_PARAMETER = 0x80000002,
    EFI_UNSUPPORTED = 0x80000003,
    EFI_BAD_BUFFER_SIZE = 0x80000004,
    EFI_BUFFER_TOO_SMALL = 0x80000005,
    EFI_NOT_READY = 0x80000006,
    EFI_OUT_OF_RESOURCES = 0x80000009,
    EFI_NOT_FOUND = 0x8000000e,
    EFI_TIMEOUT = 0x80000012,
};

// Warnings count too: no service whose status we look at has a harmless one.
constexpr bool failed(EFI_STATUS status) {
    return status != EFI_SUCCESS;
}

using EFI_HANDLE = struct opaque_handle*;
using EFI_EVENT = struct opaque_event*;
using unused_slot = void*;

struct EFI_TABLE_HEADER {
    u64 Signature;
    u32 Revision;
    u32 HeaderSize;
    u32 CRC32;
    u32 Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 0x18);

} // namespace orvex
