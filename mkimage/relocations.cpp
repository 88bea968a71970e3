#include "mkimage/relocations.hpp"

#include <algorithm>

#include "lib/unaligned.hpp"
#include "mkimage/refusal.hpp"
#include "mkimage/symbols.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {
namespace {

using address_list = std::optional<std::vector<u32>>;

[[noreturn]] void refuse_outside(u32 address) {
    throw refusal("the relocation at " + hex(address) + " lies outside the kernel's data");
}

// Words that share a byte would be moved twice.
std::vector<u32> in_order(std::vector<u32> list) {
    std::ranges::sort(list);
    const auto overlap = [](u32 first, u32 second) { return second - first < sizeof(u32); };
    if (const auto first = std::ranges::adjacent_find(list, overlap); first != list.end()) {
        throw refusal("two relocations overlap at " + hex(*first));
    }
    return list;
}

// A list starts with a zero word and ends with the file.
address_list appended_list(const elf_file& file, const kernel& kernel) {
    std::vector<u32> list;
    for (auto rest = file.appended_bytes(); rest.size() >= sizeof(u32);) {
        const auto address = load<u32>(rest.last(sizeof(u32)).data());
        if (address == 0) {
            // More zeros than an empty list has are padding, and a list may be buried under it.
            const bool padding = list.empty() && rest.size() >= 2 * sizeof(u32);
            return padding ? std::nullopt : address_list(in_order(std::move(list)));
        }
        const u32 offset = address - kernel_link_virtual_base;
        if (offset > kernel.contents_end || offset + sizeof(u32) > kernel.footprint) {
            refuse_outside(address);
        }
        list.push_back(address);
        rest = rest.first(rest.size() - sizeof(u32));
    }
    if (!list.empty()) {
        throw refusal("the relocation list at the end of the file lacks its leading zero word");
    }
    return std::nullopt;
}

bool holds_relocations(const elf::section_header& section) {
    return section.sh_type == elf::SHT_REL || section.sh_type == elf::SHT_RELA;
}

// What happens to a field when the kernel moves.
enum class effect { none, add_displacement, inexpressible };

struct field {
    u32 size;
    effect on_move;
};

field field_of(elf::relocation_type type, target target) {
    const auto inexpressible_if = [](bool condition) {
        return condition ? effect::inexpressible : effect::none;
    };
    switch (type) {
    case elf::R_386_32:
        return {4, target == target::moves ? effect::add_displacement : effect::none};
    case elf::R_386_16:
        return {2, inexpressible_if(target == target::moves)};
    case elf::R_386_8:
        return {1, inexpressible_if(target == target::moves)};
    // A call to an undefined weak function is never made, so it may point anywhere.
    case elf::R_386_PC32:
    case elf::R_386_PLT32:
        return {4, inexpressible_if(target == target::absolute)};
    case elf::R_386_PC16:
        return {2, inexpressible_if(target == target::absolute)};
    case elf::R_386_PC8:
        return {1, inexpressible_if(target == target::absolute)};
    case elf::R_386_GOTOFF:
        return {4, inexpressible_if(target == target::absolute || target == target::undefined)};
    case elf::R_386_GOTPC:
    case elf::R_386_TLS_LE:
    case elf::R_386_SIZE32:
        return {4, effect::none};
    default:
        return {1, effect::inexpressible};
    }
}

// The others take the symbol's size, its place in a thread's data, or nothing of it.
bool takes_address(elf::relocation_type type) {
    return type != elf::R_386_SIZE32 && type != elf::R_386_TLS_LE && type != elf::R_386_GOTPC;
}

bool is_file_backed(const kernel& kernel, u32 address, u32 size) {
    const u32 offset = address - kernel_link_virtual_base;
    return std::ranges::any_of(kernel.segments, [&](const kernel_segment& segment) {
        return offset >= segment.offset && u64{offset} + size <= segment.contents_end();
    });
}

void collect(const elf_file& file, const kernel& kernel, const elf::section_header& section,
             std::vector<u32>& list) {
    elf::symbol no_symbol{};
    no_symbol.st_shndx = elf::SHN_ABS;
    const auto& symbol_table = file.section(section.sh_link);
    for (const elf::relocation& relocation : file.relocations(section)) {
        if (relocation.type() == elf::R_386_NONE) {
            continue;
        }
        const u32 index = relocation.symbol_index();
        const elf::symbol symbol = index == 0 ? no_symbol : file.symbol(symbol_table, index);
        const field field = field_of(relocation.type(), target_of(file, symbol));
        if (!is_file_backed(kernel, relocation.r_offset, field.size)) {
            refuse_outside(relocation.r_offset);
        }
        if (field.on_move == effect::inexpressible) {
            const std::string name(index == 0 ? "" : file.name(symbol_table, symbol));
            throw refusal("the relocation of type " + std::to_string(relocation.type()) + " at " +
                          hex(relocation.r_offset) + (name.empty() ? "" : " against " + name) +
                          " cannot be moved; use a 32-bit absolute address there, and compile "
                          "with -fno-pic");
        }
        if (takes_address(relocation.type())) {
            check_value_fits_section(file, kernel, symbol_table, symbol);
        }
        if (field.on_move == effect::add_displacement) {
            list.push_back(relocation.r_offset);
        }
    }
}

// Only frames with a personality routine and exception tables, which their augmentation string
// "zPL" announces, hold absolute addresses.
bool holds_exception_frames(const elf_file& file, const elf::section_header& section) {
    if (!section.is_loaded() || file.name(section) != ".eh_frame") {
        return false;
    }
    const auto frames = file.contents(section);
    return std::string(frames.begin(), frames.end()).find("zPL") != std::string::npos;
}

// What --emit-relocs leaves. A relocation section that is loaded is meant for a dynamic linker.
std::vector<elf::section_header> emitted_sections(const elf_file& file) {
    std::vector<elf::section_header> emitted;
    std::ranges::copy_if(file.sections(), std::back_inserter(emitted), [](const auto& section) {
        return holds_relocations(section) && !section.is_loaded();
    });
    return emitted;
}

// lld rewrites .eh_frame, but leaves each object's relocations where they were, or drops them all.
bool frame_relocations_are_sound(const elf_file& file, const elf::section_header& section) {
    auto relocations = file.relocations(section);
    std::erase_if(relocations, [](const auto& entry) { return entry.type() == elf::R_386_NONE; });
    return std::ranges::adjacent_find(relocations, std::greater_equal(),
                                      &elf::relocation::r_offset) == relocations.end();
}

void check_nothing_is_missed(const elf_file& file, std::span<const elf::section_header> emitted) {
    for (u32 index = 0; index < file.sections().size(); ++index) {
        const auto& section = file.section(index);
        if (holds_relocations(section) && section.is_loaded() && section.sh_size != 0) {
            throw refusal("run-time relocations cannot be moved; link the kernel statically and "
                          "without indirect functions");
        }
        if (!holds_exception_frames(file, section)) {
            continue;
        }
        const auto found = std::ranges::find(emitted, index, &elf::section_header::sh_info);
        if (found == emitted.end() || !frame_relocations_are_sound(file, *found)) {
            throw refusal("the linker has lost the relocations of the exception frames; discard "
                          ".eh_frame, compile with -fno-exceptions, or link with GNU ld");
        }
    }
}

address_list derived_list(const elf_file& file, const kernel& kernel) {
    const auto emitted = emitted_sections(file);
    if (emitted.empty()) {
        return std::nullopt;
    }
    check_nothing_is_missed(file, emitted);

    std::vector<u32> list;
    for (const auto& section : emitted) {
        if (file.section(section.sh_info).is_loaded()) {
            collect(file, kernel, section, list);
        }
    }
    return in_order(std::move(list));
}

} // namespace

address_list find_relocation_list(const elf_file& file, const kernel& kernel) {
    address_list appended = appended_list(file, kernel);
    if (appended && !appended->empty()) {
        return appended;
    }
    // A zero word alone may be mere padding, which must not hide the sections.
    address_list derived = derived_list(file, kernel);
    return derived ? derived : appended;
}

} // namespace orvex
