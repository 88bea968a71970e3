/*
 * Assembles a recipe once, then links that same object for whatever physical address is asked for.
 * The kernel under test and the copy it is compared with therefore differ only by what the linker
 * does.
 */
#include "tests/rig/test_kernel.hpp"

#include "orvex/kernel_format.hpp"

namespace orvex::rig {

test_kernel::test_kernel(kernel_recipe recipe)
    : recipe_(std::move(recipe)), object_(scratch_directory() / "kernel.o") {
    // The entry is not the first byte, so that forgetting its offset shows.
    const std::string start =
        ".text; ud2; ud2; .globl entry; entry: " + recipe_.before_halt + "; hlt; jmp entry\n";
    must_run({"as", "--32", "--noexecstack", "-o", object_,
              scratch_file("kernel.s", start + recipe_.source + "\n")});
    file_ = linked_at(kernel_link_base);
}

path test_kernel::linked_at(u32 address) const {
    const std::string physical = std::to_string(address);
    // Code runs 0xc0000000 above where it is loaded: for address 0x1000000 it is linked at
    // 0xc1000000, while AT() keeps the load address at 0x1000000. The entry is given as a physical
    // address too.
    const std::string script = "ENTRY(physical_entry) physical_entry = entry - 0xc0000000;\n"
                               "SECTIONS { . = 0xc0000000 + " +
                               physical + "; .text : AT(" + physical + ") { *(.text) }\n" +
                               recipe_.sections + "\n}";
    path file = scratch_directory() / "kernel.elf";
    must_run(arguments{recipe_.linker, "-m", "elf_i386", "-T", scratch_file("kernel.ld", script),
                       object_, "-o", file} +
             recipe_.link_options);
    return file;
}

// The assembler opens the file only when the kernel is built, which works because scratch files
// last until the process ends.
std::string include_bytes(std::span<const u8> contents) {
    return "\n.incbin \"" + scratch_file("contents", contents).string() + "\"\n";
}

} // namespace orvex::rig
