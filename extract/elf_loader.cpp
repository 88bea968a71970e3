#include "extract/elf_loader.hpp"

#include "extract/fatal_error.hpp"
#include "extract/heap.hpp"
#include "lib/elf.hpp"
#include "lib/memory.hpp"
#include "lib/unaligned.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {

u32 load_kernel_segments(u8* output, u32 link_base) {
    // The first segment lands on the headers, so they are copied out of its way.
    const auto header = load<elf::file_header>(output);
    if (header.e_ident.ei_magic != elf::magic) {
        fatal_error("Kernel is not a valid ELF file");
    }
    const i32 table_size = header.e_phnum * sizeof(elf::program_header);
    auto* table = static_cast<elf::program_header*>(heap_alloc(table_size));
    if (table == nullptr) {
        fatal_error("Failed to allocate space for phdrs");
    }
    memcpy(table, output + header.e_phoff, table_size);

    for (const elf::program_header& segment : std::span(table, header.e_phnum)) {
        if (segment.p_type == elf::PT_LOAD) {
            memmove(output + (segment.p_paddr - link_base), output + segment.p_offset,
                    segment.p_filesz);
        }
    }
    heap_release(table);
    return header.e_entry - link_base;
}

void relocate_kernel(std::span<u8> output, u32 delta, u32 relocation_upper_bound) {
    if (delta == 0) {
        return;
    }
    // The list is read from its end, down to the zero word that it starts with.
    const u8* entry = output.data() + output.size();
    while (const auto link_address = load<u32>(entry -= sizeof(u32))) {
        // An address below the kernel wraps, so one comparison guards both ends.
        const u32 offset = link_address - kernel_link_virtual_base;
        if (offset > relocation_upper_bound) {
            fatal_error("32-bit relocation outside of kernel!\n");
        }
        u8* const field = output.data() + offset;
        store<u32>(field, load<u32>(field) + delta);
    }
}

} // namespace orvex
