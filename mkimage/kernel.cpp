#include "mkimage/kernel.hpp"

#include <algorithm>

#include "extract/heap.hpp"
#include "lib/align.hpp"
#include "mkimage/elf_file.hpp"
#include "mkimage/refusal.hpp"
#include "mkimage/relocations.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {
namespace {

// The boot code copies the program headers to its heap, and a block must be smaller than that.
constexpr u32 most_segments = (decompress_heap_size - 1) / sizeof(elf::program_header);

[[noreturn]] void refuse_link_address(const elf::program_header& segment) {
    throw refusal("wrong link address: a segment lies at virtual " + hex(segment.p_vaddr) +
                  ", physical " + hex(segment.p_paddr) + "; link the kernel at virtual " +
                  hex(kernel_link_virtual_base) + ", physical " + hex(kernel_link_base));
}

kernel_segment read_segment(const elf_file& file, const elf::program_header& segment) {
    if (segment.p_filesz > segment.p_memsz) {
        throw refusal("malformed ELF file: a segment is larger in the file than in memory");
    }
    const u32 offset = segment.p_paddr - kernel_link_base;
    if (segment.p_paddr < kernel_link_base ||
        segment.p_vaddr != kernel_link_virtual_base + offset) {
        refuse_link_address(segment);
    }
    check_fits_uefi_window(u64{offset} + segment.p_memsz);
    return {offset, segment.p_memsz, segment.p_flags, file.contents(segment)};
}

std::vector<kernel_segment> read_segments(const elf_file& file) {
    std::vector<elf::program_header> loaded = file.segments();
    std::erase_if(loaded, [](const elf::program_header& segment) {
        return segment.p_type != elf::PT_LOAD || (segment.p_memsz == 0 && segment.p_filesz == 0);
    });
    if (loaded.empty()) {
        throw refusal("no loadable segment");
    }
    if (loaded.size() > most_segments) {
        throw refusal("more than " + std::to_string(most_segments) + " loadable segments");
    }
    std::ranges::sort(loaded, {}, &elf::program_header::p_paddr);
    if (loaded.front().p_paddr != kernel_link_base) {
        refuse_link_address(loaded.front());
    }

    std::vector<kernel_segment> segments;
    for (const auto& header : loaded) {
        const kernel_segment segment = read_segment(file, header);
        if (!segments.empty() && segment.offset < segments.back().memory_end()) {
            throw refusal("two segments overlap at physical " + hex(header.p_paddr));
        }
        segments.push_back(segment);
    }
    return segments;
}

// A stretch of the kernel that holds one kind of thing.
struct region {
    u32 start;
    u32 end;
    bool code;
    bool writable;
};

// Linkers put data into executable segments too, so the sections of such a segment say what is
// what. Where there are none that hold code, the segment has to speak for itself.
std::vector<region> regions_of(const elf_file& file, const kernel_segment& segment) {
    const region whole{segment.offset, segment.memory_end(), (segment.flags & elf::PF_X) != 0,
                       (segment.flags & elf::PF_W) != 0};
    std::vector<region> regions;
    for (const auto& section : file.sections()) {
        const u32 start = section.sh_addr - kernel_link_virtual_base;
        if (section.is_loaded() && section.sh_size != 0 && start >= whole.start &&
            u64{start} + section.sh_size <= whole.end) {
            regions.push_back({start, start + section.sh_size,
                               (section.sh_flags & elf::SHF_EXECINSTR) != 0,
                               (section.sh_flags & elf::SHF_WRITE) != 0});
        }
    }
    return whole.code && std::ranges::any_of(regions, &region::code) ? regions : std::vector{whole};
}

// UEFI firmware makes these pages read-only before the kernel runs.
u32 measure_code(const elf_file& file, const std::vector<kernel_segment>& segments) {
    u32 code_size = 0;
    u32 first_writable = UINT32_MAX;
    for (const auto& segment : segments) {
        for (const region& region : regions_of(file, segment)) {
            if (region.code) {
                code_size = std::max(code_size, align_up(region.end, page_size));
            }
            if (region.writable) {
                first_writable = std::min(first_writable, region.start);
            }
        }
    }
    if (first_writable < code_size) {
        throw refusal("writable data at " + hex(kernel_link_virtual_base + first_writable) +
                      " shares the code's pages, which UEFI makes read-only; put it behind the "
                      "code, after '. = ALIGN(4096);' in the linker script");
    }
    return code_size;
}

u32 read_entry(const elf_file& file, const kernel& kernel) {
    const u32 entry = file.entry() - kernel_link_base;
    const auto holds_entry = [&](const kernel_segment& segment) {
        return entry >= segment.offset && entry < segment.contents_end();
    };
    if (entry >= kernel.code_size || std::ranges::none_of(kernel.segments, holds_entry)) {
        throw refusal("the entry point " + hex(file.entry()) +
                      " lies outside the kernel's code; give ENTRY() a physical address in it");
    }
    return entry;
}

} // namespace

kernel read_kernel(std::span<const u8> file_bytes, relocations_are relocations) {
    const elf_file file(file_bytes);
    if (file.type() != elf::ET_EXEC) {
        throw refusal("not an ELF executable; link the kernel with -static -no-pie");
    }
    kernel kernel;
    kernel.segments = read_segments(file);
    for (const auto& segment : kernel.segments) {
        if (!segment.contents.empty()) {
            kernel.contents_end = segment.contents_end();
        }
    }
    kernel.footprint = kernel.segments.back().memory_end();
    kernel.code_size = measure_code(file, kernel.segments);
    kernel.entry = read_entry(file, kernel);

    if (auto list = find_relocation_list(file, kernel)) {
        kernel.relocation_list = std::move(*list);
    } else if (relocations == relocations_are::required) {
        throw refusal("no relocation sections; link the kernel with --emit-relocs, or pass "
                      "--position-independent if it needs none");
    }
    return kernel;
}

void check_fits_uefi_window(u64 memory_size) {
    constexpr u32 window_size = kernel_highest_address + 1 - kernel_link_base;
    if (memory_size > window_size) {
        throw refusal("the kernel is too large: it needs " + std::to_string(memory_size) +
                      " bytes of memory, and the UEFI window has " + std::to_string(window_size));
    }
}

} // namespace orvex
