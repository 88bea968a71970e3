// The TCG EFI protocol for a TPM 2.0.
#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

enum EFI_TCG2_EVENT_LOG_FORMAT : u32 {
    EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 = 1,
    EFI_TCG2_EVENT_LOG_FORMAT_TCG_2 = 2,
};

inline constexpr guid EFI_TCG2_FINAL_EVENTS_TABLE_GUID = {
    0x1e2ed096, 0x30e2, 0x4254, {0xbd, 0x89, 0x86, 0x3b, 0xbe, 0xf8, 0x23, 0x25}};

constexpr u16 EFI_TCG2_EVENT_HEADER_VERSION = 1;

struct [[gnu::packed]] EFI_TCG2_EVENT_HEADER {
    u32 HeaderSize;
    u16 HeaderVersion;
    u32 PCRIndex;
    u32 EventType;
};
static_assert(sizeof(EFI_TCG2_EVENT_HEADER) == 14);

// Followed by the event's data.
struct [[gnu::packed]] EFI_TCG2_EVENT {
    u32 Size; // with the data
    EFI_TCG2_EVENT_HEADER Header;
};

struct EFI_TCG2_PROTOCOL {
    using self = EFI_TCG2_PROTOCOL;
    static constexpr guid GUID = {
        0x607f766c, 0x7455, 0x42be, {0x93, 0x0b, 0xe4, 0xd7, 0x6d, 0xb2, 0x72, 0x0f}};

    unused_slot GetCapability;
    EFI_STATUS (*GetEventLog)(self*, EFI_TCG2_EVENT_LOG_FORMAT, u64* first, u64* last, u8* cut);
    EFI_STATUS (*HashLogExtendEvent)(self*, u64 flags, u64 data, u64 bytes, EFI_TCG2_EVENT*);
};
static_assert(offsetof(EFI_TCG2_PROTOCOL, HashLogExtendEvent) == 0x08);

} // namespace orvex
