/*
 * Interprets a machine's state using only registers() and read(), so the same checks serve each
 * kind of machine. To judge whether a kernel was entered, it works out the load address from EAX,
 * has the kernel linked again for that address, and compares the result with memory.
 */
#include "tests/rig/machine.hpp"

#include <algorithm>

#include "mkimage/elf_file.hpp"
#include "mkimage/files.hpp"
#include "mkimage/refusal.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex::rig {

std::string machine::read_string(u32 address) {
    // This much is read however short the string is, so all of it must be readable. A string
    // without a zero is cut off here.
    constexpr u32 longest = 0x1000;
    const bytes text = read(address, longest);
    return {text.begin(), std::ranges::find(text, 0)};
}

std::string machine::screen(u32 columns, u32 rows, u32 base) {
    const bytes cells = read(base, 2 * columns * rows);
    std::string text;
    for (u32 row = 0; row < rows; ++row) {
        std::string line;
        for (u32 column = 0; column < columns; ++column) {
            // A cell is two bytes, the character and then its attribute, which is skipped.
            const u8 character = cells[2 * (row * columns + column)];
            line += character != 0 ? static_cast<char>(character) : ' ';
        }
        // For a blank row the search gives npos, and adding 1 wraps it to 0, so the line comes out
        // empty.
        text += line.substr(0, line.find_last_not_of(' ') + 1) + '\n';
    }
    return text;
}

u32 machine::load_address(const test_kernel& kernel) {
    // EAX holds the entry's address, not the start of the kernel. With the entry 4 bytes in, an
    // EAX of 0x2000004 gives 0x2000000.
    return registers().eax - (elf_file(read_file(kernel.file())).entry() - kernel_link_base);
}

testing::AssertionResult machine::has_entered(const test_kernel& kernel) {
    const cpu_registers cpu = registers();
    const u32 address = load_address(kernel);
    // HLT is one byte long and leaves EIP behind it, so this holds only if the HLT is the very
    // first instruction at the entry.
    if (cpu.eip != cpu.eax + 1 || address < kernel_link_base ||
        address % kernel_minimum_alignment != 0) {
        return testing::AssertionFailure()
               << "halted at " << hex(cpu.eip) << " with EAX " << hex(cpu.eax);
    }

    const bytes linked = read_file(kernel.linked_at(address));
    const elf_file expected(linked);
    for (const auto& segment : expected.segments()) {
        const auto wanted = expected.contents(segment);
        if (segment.p_type != elf::PT_LOAD || wanted.empty()) {
            continue;
        }
        // The bytes read are a temporary, so only in1, which points into the wanted bytes, can be
        // used afterwards.
        const auto difference = std::ranges::mismatch(wanted, read(segment.p_paddr, wanted.size()));
        if (difference.in1 != wanted.end()) {
            return testing::AssertionFailure()
                   << "the kernel at " << hex(address) << " differs from the linker's at "
                   << hex(segment.p_paddr + (difference.in1 - wanted.begin()));
        }
    }
    return testing::AssertionSuccess();
}

} // namespace orvex::rig
