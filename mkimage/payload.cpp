#include "mkimage/payload.hpp"

#include <algorithm>

#include "lib/align.hpp"
#include "lib/elf.hpp"
#include "lib/unaligned.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {
namespace {

// LZMA predicts by position, so the kernel's data should stay aligned as it is in memory.
constexpr u32 contents_alignment = 16;

elf::file_header file_header_for(const kernel& kernel) {
    elf::file_header header{};
    header.e_ident = {elf::magic, elf::ELFCLASS32, elf::ELFDATA2LSB, elf::EV_CURRENT, {}};
    header.e_type = elf::ET_EXEC;
    header.e_machine = elf::EM_386;
    header.e_version = elf::EV_CURRENT;
    header.e_entry = kernel_link_base + kernel.entry;
    header.e_phoff = sizeof header;
    header.e_ehsize = sizeof header;
    header.e_phentsize = sizeof(elf::program_header);
    header.e_phnum = kernel.segments.size();
    return header;
}

elf::program_header program_header_for(const kernel_segment& segment, u32 headers_size) {
    return {
        .p_type = elf::PT_LOAD,
        .p_offset = segment.contents.empty() ? 0 : headers_size + segment.offset,
        .p_vaddr = kernel_link_virtual_base + segment.offset,
        .p_paddr = kernel_link_base + segment.offset,
        .p_filesz = static_cast<u32>(segment.contents.size()),
        .p_memsz = segment.memory_size,
        .p_flags = segment.flags,
        .p_align = 1,
    };
}

} // namespace

std::vector<u8> lay_out_payload(const kernel& kernel) {
    const elf::file_header header = file_header_for(kernel);
    const u32 headers_size =
        align_up<u32>(header.e_phoff + header.e_phnum * header.e_phentsize, contents_alignment);
    const u32 zero_word = align_up<u32>(headers_size + kernel.contents_end, sizeof(u32));
    std::vector<u8> payload(zero_word + (1 + kernel.relocation_list.size()) * sizeof(u32));

    store(payload.data(), header);
    u32 table_entry = header.e_phoff;
    for (const kernel_segment& segment : kernel.segments) {
        const elf::program_header description = program_header_for(segment, headers_size);
        store(&payload[table_entry], description);
        table_entry += sizeof description;
        std::ranges::copy(segment.contents, &payload[description.p_offset]);
    }

    u32 list_entry = zero_word;
    for (const u32 address : kernel.relocation_list) {
        store(&payload[list_entry += sizeof address], address);
    }
    return payload;
}

} // namespace orvex
