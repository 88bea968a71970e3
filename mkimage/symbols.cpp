#include "mkimage/symbols.hpp"

#include <algorithm>
#include <set>

#include "lib/align.hpp"
#include "mkimage/refusal.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {
namespace {

// A script may round the kernel's end up as far as a large page. Rounder numbers are constants.
constexpr u32 large_page_size = 0x400000;

bool is_inside_or_at_end(const kernel& kernel, u32 offset) {
    for (u32 alignment = large_page_size; alignment > page_size; alignment /= 2) {
        if (offset == align_up(kernel.footprint, alignment)) {
            return true;
        }
    }
    return offset <= align_up(kernel.footprint, page_size);
}

// The offsets that a script has names for: the bounds of the sections, and the symbols.
std::set<u32> named_places(const elf_file& file, const kernel& kernel,
                           const elf::section_header& symbol_table) {
    std::set<u32> places;
    const auto add = [&](u32 address) {
        if (const u32 offset = address - kernel_link_virtual_base;
            is_inside_or_at_end(kernel, offset)) {
            places.insert(offset);
        }
    };
    for (const auto& section : file.sections()) {
        add(section.sh_addr);
        add(section.sh_addr + section.sh_size);
    }
    for (const auto& symbol : file.symbols(symbol_table)) {
        add(symbol.st_value);
    }
    return places;
}

// In a kernel of 16 MiB or more, a size can be as large as a physical address. It is known by being
// the distance between two places, while it is not the address of one.
bool is_size(u32 value, const std::set<u32>& places) {
    return !places.contains(value - kernel_link_base) &&
           std::ranges::any_of(places, [&](u32 from) { return places.contains(from + value); });
}

bool is_kernel_address(const elf_file& file, const kernel& kernel,
                       const elf::section_header& symbol_table, u32 value) {
    return is_inside_or_at_end(kernel, value - kernel_link_virtual_base) ||
           (is_inside_or_at_end(kernel, value - kernel_link_base) &&
            !is_size(value, named_places(file, kernel, symbol_table)));
}

} // namespace

target target_of(const elf_file& file, const elf::symbol& symbol) {
    if (symbol.st_shndx == elf::SHN_ABS) {
        return target::absolute;
    }
    if (symbol.st_shndx == elf::SHN_UNDEF) {
        return target::undefined;
    }
    // lld supplies __dso_handle, or the bounds of an absent .init_array, in the first section.
    if (symbol.st_value == 0 && symbol.is_hidden()) {
        return target::placeholder;
    }
    const bool loaded =
        symbol.st_shndx >= file.sections().size() || file.section(symbol.st_shndx).is_loaded();
    return loaded ? target::moves : target::absolute;
}

void check_value_fits_section(const elf_file& file, const kernel& kernel,
                              const elf::section_header& symbol_table, const elf::symbol& symbol) {
    const auto refuse = [&](const std::string& fault, const std::string& definition,
                            const std::string& where) {
        const std::string name(file.name(symbol_table, symbol));
        throw refusal("the symbol " + name + " (" + hex(symbol.st_value) + ") " + fault +
                      " when the kernel moves; define it as '" + name + " = " + definition + ";' " +
                      where);
    };
    const target target = target_of(file, symbol);
    if (target == target::absolute &&
        is_kernel_address(file, kernel, symbol_table, symbol.st_value)) {
        refuse("is absolute, so it would stay behind",
               symbol.st_value < kernel_link_virtual_base ? ". - 0xc0000000" : ".",
               "at that place in the linker script, or write a true constant in the code");
    }
    if (target == target::moves && symbol.st_value < kernel_link_base) {
        refuse("is no address in the kernel, but belongs to a section and would grow",
               "ABSOLUTE(...)", "in the linker script");
    }
}

} // namespace orvex
