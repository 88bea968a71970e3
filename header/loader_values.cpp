#include "header/loader_values.hpp"

#include <bit>

#include "extract/layout.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {
namespace {

constexpr u8 short_jump = 0xeb;
constexpr u32 setup_entry = loader_header_offset + sizeof(loader_header);

// The heap that a loader is offered by default: this much above the zero-initialised data.
constexpr u32 default_heap_size = 0x400;

} // namespace

loader_header make_loader_header(const boot_code& code, const image_layout& layout,
                                 u32 required_memory_size) {
    loader_header header{};
    header.boot_signature = 0xaa55;
    header.header_magic = four_characters("HdrS");
    header.protocol_version = 0x020f;

    header.setup_sector_count = setup_area_size / sector_size - 1;
    header.entry_jump[0] = short_jump;
    header.entry_jump[1] = setup_entry - (entry_jump_offset + sizeof header.entry_jump);
    header.version_string_offset = code.setup.version_text - entry_jump_offset;
    header.heap_end_offset = code.setup.zeroed_data_end + default_heap_size - entry_jump_offset;
    header.legacy_load_segment = 0x1000;
    header.setup_move_bytes = 0x8000;

    header.protected_part_paragraphs = layout.file_size / 16;
    header.payload_start = payload_offset;
    header.payload_size = layout.payload_size;
    header.image_info_offset = layout.text + code.protected_part.image_info_block;

    header.loader_flags = loader_flag::set_in_image;
    header.protected_entry_address = 0x100000;
    header.relocatable = 1;
    header.load_alignment = kernel_preferred_alignment;
    header.min_alignment_log2 = std::countr_zero(kernel_minimum_alignment);
    header.preferred_load_address = kernel_link_base;
    header.required_memory_size = required_memory_size;

    header.root_readonly = 1;
    header.video_mode_request = vmode_standard;
    header.initrd_address_limit = highest_initrd_address;
    header.command_line_limit = longest_command_line;
    return header;
}

} // namespace orvex
