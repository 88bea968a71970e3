// The record through which a boot loader and the image talk. It lies at the same offset in the
// image file and in the boot_info_page.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

constexpr u32 loader_header_offset = 0x1f1;

struct [[gnu::packed]] loader_header {
    u8 setup_sector_count; // of 512 bytes, not counting the first
    u16 root_readonly;
    u32 protected_part_paragraphs; // file size of the protected-mode part, in units of 16 bytes
    u16 legacy_ramdisk_word;
    u16 video_mode_request;
    u16 root_device_number;
    u16 boot_signature;
    u8 entry_jump[2]; // a BIOS loader enters here
    u32 header_magic;
    u16 protocol_version;
    u32 realmode_hook; // offset, then segment; called just before real mode is left
    u16 legacy_load_segment;
    u16 version_string_offset; // counted from entry_jump
    u8 loader_id;
    u8 loader_flags;
    u16 setup_move_bytes;
    u32 protected_entry_address; // where the loader put the protected-mode part
    u32 initrd_address;
    u32 initrd_size;
    u32 legacy_bootsect_hook;
    u16 heap_end_offset; // counted from entry_jump
    u8 loader_version_ext;
    u8 loader_id_ext;
    u32 command_line_address; // 0: none
    u32 initrd_address_limit;
    u32 load_alignment;
    u8 relocatable;
    u8 min_alignment_log2;
    u16 extended_loader_flags;
    u32 command_line_limit;
    u32 platform_kind;
    u64 platform_data;
    u32 payload_start; // counted from the protected-mode part
    u32 payload_size;
    u64 extra_data_list; // the first extra_data_record; 0: none
    u64 preferred_load_address;
    u32 required_memory_size; // free memory needed from the kernel's load address upwards
    u32 handover_entry_offset;
    u32 image_info_offset; // counted from the protected-mode part
};
static_assert(sizeof(loader_header) == 123);
static_assert(loader_header_offset + offsetof(loader_header, entry_jump) == 0x200);
static_assert(loader_header_offset + offsetof(loader_header, loader_flags) == 0x211);
static_assert(loader_header_offset + offsetof(loader_header, command_line_address) == 0x228);
static_assert(loader_header_offset + offsetof(loader_header, extra_data_list) == 0x250);

constexpr u32 entry_jump_offset = loader_header_offset + offsetof(loader_header, entry_jump);

namespace loader_flag {
constexpr u8 set_in_image = 0x01;
constexpr u8 cleared_by_extraction = 0x02;
constexpr u8 heap_end_is_valid = 0x80; // the loader has filled heap_end_offset
} // namespace loader_flag

namespace extended_loader_flag {
constexpr u16 memory_encryption = 0x80;
} // namespace extended_loader_flag

// The values that the image's header carries and the UEFI stub repeats.
constexpr u16 vmode_standard = 0xffff;
constexpr u32 highest_initrd_address = 0x7fffffff;
constexpr u32 longest_command_line = 0x7ff; // without its NUL

} // namespace orvex
