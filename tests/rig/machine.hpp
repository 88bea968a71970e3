// What a test can see of a machine, be it QEMU or Unicorn.
#pragma once

#include <gtest/gtest.h>

#include "lib/unaligned.hpp"
#include "orvex/boot_info_page.hpp"
#include "tests/rig/test_kernel.hpp"

namespace orvex::rig {

struct cpu_registers {
    u32 eax, ebx, ecx, edx, esi, edi, ebp, esp, eip, eflags;
    u32 cs, ds, es, fs, gs, ss;
    u32 cr0;
    u32 gdt_base;
};

constexpr u32 carry_flag = 1U << 0;
constexpr u32 interrupt_flag = 1U << 9;
constexpr u32 direction_flag = 1U << 10;
constexpr u32 cr0_paging = 1U << 31;

class machine {
public:
    virtual ~machine() = default;

    virtual cpu_registers registers() = 0;

    // Physical memory.
    virtual bytes read(u32 address, u32 size) = 0;

    template <class T>
    T read_as(u32 address) {
        return load<T>(read(address, sizeof(T)).data());
    }

    std::string read_string(u32 address);

    // The page that ESI points to.
    boot_info_page page() { return read_as<boot_info_page>(registers().esi); }

    // The characters of a text screen: one line for each row, without blanks at its end.
    std::string screen(u32 columns = 80, u32 rows = 25, u32 base = 0xb8000);

    // Where the test kernel that the machine halted in was loaded.
    u32 load_address(const test_kernel& kernel);

    // Whether the machine has halted in the entry that EAX names, of a kernel whose bytes are those
    // that the linker makes for its address.
    testing::AssertionResult has_entered(const test_kernel& kernel);
};

} // namespace orvex::rig
