// Whether a symbol moves with the kernel. The file says so only through the symbol's section, and a
// linker script easily puts an address into none, or a size into one.
#pragma once

#include "mkimage/elf_file.hpp"
#include "mkimage/kernel.hpp"

namespace orvex {

enum class target {
    moves,
    absolute,
    undefined,   // weak, or the link would have failed
    placeholder, // 0 wherever the kernel is linked, and good only for comparing
};

target target_of(const elf_file& file, const elf::symbol& symbol);

// Refuses a symbol whose value belies its section, since what refers to it would be wrong once the
// kernel has moved.
void check_value_fits_section(const elf_file& file, const kernel& kernel,
                              const elf::section_header& symbol_table, const elf::symbol& symbol);

} // namespace orvex
