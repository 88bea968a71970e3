// What the UEFI stub leaves in the firmware's configuration table. A kernel reaches that through
// handoff_system_table, and finds each record by its GUID.
#pragma once

#include "orvex/guid.hpp"

namespace orvex {

// The firmware's final memory map, in the firmware's own form.
inline constexpr guid ORVEX_EFI_MEMORY_MAP_TABLE_GUID = {
    0x800f683f, 0xd08b, 0x423a, {0xa2, 0x93, 0x96, 0x5c, 0x3c, 0x6f, 0xe2, 0xb4}};

struct memory_map_buffer {
    u32 map_bytes;       // of descriptors
    u32 descriptor_size; // the distance from one descriptor to the next
    u32 descriptor_version;
    u32 firmware_map_key;
    u32 buffer_bytes; // the room for descriptors

    u8* descriptors() { return reinterpret_cast<u8*>(this + 1); }
    const u8* descriptors() const { return reinterpret_cast<const u8*>(this + 1); }
};
static_assert(sizeof(memory_map_buffer) == 20);

// The initrd. Its record lies in memory that the kernel is told is usable. The same GUID names the
// vendor media device path on which a loader may offer an initrd through Load File 2.
inline constexpr guid ORVEX_EFI_INITRD_MEDIA_GUID = {
    0x5568e427, 0x68fc, 0x4f3d, {0xac, 0x74, 0xca, 0x55, 0x52, 0x31, 0xcc, 0x68}};

struct initrd_table_record {
    u32 initrd_base;
    u32 initrd_length;
};
static_assert(sizeof(initrd_table_record) == 8);

// Material for the kernel's random numbers. The same GUID is the vendor of the variable
// "RandomSeed", in which a system may leave a seed for its next boot.
inline constexpr guid ORVEX_EFI_SEED_TABLE_GUID = {
    0x1ce1e5bc, 0x7ceb, 0x42f2, {0x81, 0xe5, 0x8a, 0xad, 0xf1, 0x80, 0xf5, 0x7b}};

struct random_seed_table {
    u32 seed_length;

    u8* seed_bytes() { return reinterpret_cast<u8*>(this + 1); }
    const u8* seed_bytes() const { return reinterpret_cast<const u8*>(this + 1); }
};
static_assert(sizeof(random_seed_table) == 4);

// The TPM event log, as it was shortly before boot services ended.
inline constexpr guid ORVEX_EFI_EVENT_LOG_TABLE_GUID = {
    0xadaf39da, 0xf27f, 0x492c, {0x8c, 0x3d, 0x36, 0x59, 0xd2, 0x7b, 0xaa, 0x27}};

enum class event_log_format : u8 {
    tcg_1_2 = 1,
    crypto_agile = 2,
};

struct [[gnu::packed]] tpm_event_log_table {
    u32 log_bytes;
    u32 final_events_bytes; // this much of the TCG2 final events table is in the log already
    event_log_format log_format;

    u8* log_data() { return reinterpret_cast<u8*>(this + 1); }
    const u8* log_data() const { return reinterpret_cast<const u8*>(this + 1); }
};
static_assert(sizeof(tpm_event_log_table) == 9);

} // namespace orvex
