// The description of the machine that a kernel receives in ESI.
#pragma once

#include "orvex/loader_header.hpp"
#include "orvex/video_mode_info.hpp"

namespace orvex {

enum class memory_kind : u32 {
    usable = 1,
    reserved = 2,
    acpi_reclaimable = 3,
    acpi_nvs = 4,
    unusable = 5,
    persistent = 7,
};

struct [[gnu::packed]] memory_map_entry {
    u64 range_base;
    u64 range_length;
    memory_kind range_type; // a BIOS may report values that have no name here
};
static_assert(sizeof(memory_map_entry) == 20);

constexpr u32 memory_map_capacity = 128;

struct [[gnu::packed]] speedstep_info {
    u32 speedstep_signature;
    u32 speedstep_command;
    u32 speedstep_event;
    u32 speedstep_perf_level;
};
static_assert(sizeof(speedstep_info) == 16);

struct [[gnu::packed]] efi_handoff_info {
    char handoff_signature[4]; // "EL32" or "EL64", after the firmware's word size
    u32 handoff_system_table;
    u32 handoff_desc_size;
    u32 handoff_desc_version;
    u32 handoff_map;
    u32 handoff_map_size;
    u32 handoff_system_table_high;
    u32 handoff_map_high;
};
static_assert(sizeof(efi_handoff_info) == 32);

enum class secure_boot : u8 {
    not_filled_in = 0,
    unknown = 1,
    disabled = 2,
    enabled = 3,
};

// The kept_ fields pass from a loader to the kernel; the image neither reads nor writes them.
struct [[gnu::packed]] boot_info_page {
    video_mode_info video;
    u8 kept_block_040[20];
    u8 reserved_054[4];
    u8 kept_block_058[8];
    speedstep_info speedstep;
    u64 rsdp_physical_address; // the ACPI root pointer; 0: none
    u8 reserved_078[8];
    u8 kept_block_080[16];
    u8 kept_block_090[16];
    u8 kept_block_0a0[16];
    u8 kept_block_0b0[16];
    u32 initrd_address_high;
    u32 initrd_size_high;
    u32 command_line_address_high;
    u8 reserved_0cc[112];
    u32 kept_word_13c;
    u8 reserved_140[128];
    efi_handoff_info efi_handoff;
    u32 e801_memory_kb;
    u32 startup_stack_word; // all the stack that the 32-bit startup has at first
    u8 memory_map_count;
    u8 kept_byte_1e9;
    u8 kept_byte_1ea;
    u8 keyboard_shift_flags;
    secure_boot secure_boot_state;
    u8 reserved_1ed[2];
    u8 boot_info_sentinel; // not 0: the loader built this page without clearing it first
    u8 reserved_1f0;
    loader_header header;
    u8 reserved_26c[36];
    u8 kept_block_290[64];
    memory_map_entry memory_map[memory_map_capacity];
    u8 reserved_cd0[48];
    u8 kept_block_d00[492];
    u8 reserved_eec[276];
};
static_assert(sizeof(boot_info_page) == page_size);
static_assert(offsetof(boot_info_page, rsdp_physical_address) == 0x070);
static_assert(offsetof(boot_info_page, initrd_address_high) == 0x0c0);
static_assert(offsetof(boot_info_page, efi_handoff) == 0x1c0);
static_assert(offsetof(boot_info_page, boot_info_sentinel) == 0x1ef);
static_assert(offsetof(boot_info_page, header) == loader_header_offset);
static_assert(offsetof(boot_info_page, memory_map) == 0x2d0);

} // namespace orvex
