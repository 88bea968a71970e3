#include "setup/boot_info.hpp"

#include "setup/segments.hpp"

namespace orvex {

alignas(paragraph_size) boot_info_page setup_boot_info;

namespace {

// Loaders older than command_line_address write this into the first sector.
struct old_command_line {
    u16 magic;
    u16 offset;
};
constexpr u32 old_command_line_offset = 0x20;
constexpr u16 old_cmdline_magic = 0xa33f;

// Such a loader builds everything here, and moves only the first setup_move_bytes with the setup.
constexpr u16 old_loader_segment = 0x9000;

} // namespace

void adopt_loader_header() {
    loader_header& header = setup_boot_info.header;
    header = *pointer_to<const loader_header>(loader_header_offset);

    const auto& old = *pointer_to<const old_command_line>(old_command_line_offset);
    if (header.command_line_address == 0 && old.magic == old_cmdline_magic) {
        const bool moved = old.offset < header.setup_move_bytes;
        header.command_line_address =
            linear_address(moved ? setup_segment() : old_loader_segment, old.offset);
    }
}

} // namespace orvex
