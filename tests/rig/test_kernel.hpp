// Kernels made on the spot by the real assembler and linkers.
#pragma once

#include "tests/rig/process.hpp"

namespace orvex::rig {

// Every test kernel halts at its first instruction, so the test can look at what it was handed.
struct kernel_recipe {
    // Assembly that follows the entry.
    std::string source = R"(
        movl $in_bss, %eax
        .data
        .long entry, in_data + 1
    in_data:
        .ascii "data"
        .bss
    in_bss:
        .skip 0x3000
    )";

    // Linker script that follows the code.
    std::string sections = ". = ALIGN(4096); .data : { *(.data) } .bss : { *(.bss) }";

    // Instructions to run before the halt.
    std::string before_halt;

    std::string linker = "ld";
    arguments link_options = {"--emit-relocs"};
};

class test_kernel {
public:
    explicit test_kernel(kernel_recipe recipe = {});

    // Linked where kernels are linked.
    const path& file() const { return file_; }

    // Linked again to run at another physical address: what a relocated kernel has to equal.
    path linked_at(u32 address) const;

private:
    kernel_recipe recipe_;
    path object_;
    path file_;
};

// An assembler line that puts these bytes in place.
std::string include_bytes(std::span<const u8> contents);

} // namespace orvex::rig
