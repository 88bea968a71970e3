// The records of a TPM event log, each as far as its size is fixed. They may lie at any address.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

constexpr u32 EV_NO_ACTION = 3;
constexpr u32 EV_EVENT_TAG = 6;

// An event of a TCG 1.2 log, and the first of a crypto-agile one. Followed by its data.
struct TCG_PCR_EVENT {
    u32 PCRIndex;
    u32 EventType;
    u8 Digest[20];
    u32 EventSize;
};
static_assert(sizeof(TCG_PCR_EVENT) == 32);

// The data of that first event. Followed by the digestSizes.
struct TCG_EfiSpecIDEventStruct {
    char signature[16];
    u32 platformClass;
    u8 specVersionMinor;
    u8 specVersionMajor;
    u8 specErrata;
    u8 uintnSize;
    u32 numberOfAlgorithms;
};
static_assert(sizeof(TCG_EfiSpecIDEventStruct) == 28);

struct TCG_EfiSpecIdEventAlgorithmSize {
    u16 algorithmId;
    u16 digestSize;
};

// Followed by each digest behind its u16 algorithm, then a u32 EventSize and the data.
struct TCG_PCR_EVENT2 {
    u32 PCRIndex;
    u32 EventType;
    u32 count; // of digests
};

// The data of an EV_EVENT_TAG. Followed by the taggedEventData.
struct [[gnu::packed]] TCG_PCClientTaggedEvent {
    u32 taggedEventID;
    u32 taggedEventDataSize;
};

// Followed by TCG_PCR_EVENT2 events.
struct EFI_TCG2_FINAL_EVENTS_TABLE {
    u64 Version;
    u64 NumberOfEvents;
};

} // namespace orvex
