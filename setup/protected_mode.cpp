#include "setup/protected_mode.hpp"

#include "lib/port_io.hpp"
#include "setup/a20.hpp"
#include "setup/assembly_constants.h"
#include "setup/boot_info.hpp"
#include "setup/console.hpp"
#include "setup/segments.hpp"

namespace orvex {

extern "C" [[noreturn]] void switch_to_32bit(u32 entry_address, u32 page_address);

namespace {

constexpr u16 cmos_index_port = 0x70;
constexpr u8 nmi_off = 0x80;

constexpr u16 coprocessor_clear_busy_port = 0xf0;
constexpr u16 coprocessor_reset_port = 0xf1;

constexpr u16 master_mask_port = 0x21;
constexpr u16 slave_mask_port = 0xa1;
constexpr u8 all_lines = 0xff;
constexpr u8 cascade_line = 1U << 2;

constexpr u64 flat_code = 0x00cf9b000000ffff;  // 4 GiB, execute and read
constexpr u64 flat_data = 0x00cf93000000ffff;  // 4 GiB, read and write
constexpr u64 task_state = 0x0000890010000067; // at 0x1000; only ever loaded, never used

constexpr u64 pm_entry_gdt[] = {0, 0, flat_code, flat_data, task_state};
static_assert(pm_entry_gdt[CODE_SELECTOR / sizeof(u64)] == flat_code);
static_assert(pm_entry_gdt[DATA_SELECTOR / sizeof(u64)] == flat_data);
static_assert(pm_entry_gdt[TASK_SELECTOR / sizeof(u64)] == task_state);

struct [[gnu::packed]] descriptor_table_pointer {
    u16 limit;
    u32 base;
};

constexpr descriptor_table_pointer null_idt_desc{};
descriptor_table_pointer gdt_desc;

void write_and_wait(u8 value, u16 port) {
    port_io_table.write_byte(value, port);
    port_delay();
}

// A loader that has a hook does this itself. The hook need keep only DS, ES and the stack.
void silence_interrupts() {
    const loader_header& header = setup_boot_info.header;
    if (header.realmode_hook != 0) {
        asm volatile("pushal; lcallw *(%0); popal; cld"
                     :
                     : "r"(address_of(&header) + offsetof(loader_header, realmode_hook))
                     : "cc", "memory");
    } else {
        asm volatile("cli");
        write_and_wait(nmi_off, cmos_index_port);
    }
}

void reset_coprocessor() {
    write_and_wait(0, coprocessor_clear_busy_port);
    write_and_wait(0, coprocessor_reset_port);
}

void mask_interrupt_lines() {
    write_and_wait(all_lines, slave_mask_port);
    write_and_wait(all_lines & ~cascade_line, master_mask_port);
}

void load_descriptor_tables() {
    asm volatile("lidtl %0" : : "m"(null_idt_desc));
    gdt_desc = {sizeof pm_entry_gdt - 1, linear_address(pm_entry_gdt)};
    asm volatile("lgdtl %0" : : "m"(gdt_desc));
}

} // namespace

void enter_protected_mode() {
    silence_interrupts();
    if (a20_gate_open() != 0) {
        bios_console_write("A20 gate not responding, unable to boot...\n");
        halt_forever();
    }
    reset_coprocessor();
    mask_interrupt_lines();
    load_descriptor_tables();
    switch_to_32bit(setup_boot_info.header.protected_entry_address,
                    linear_address(&setup_boot_info));
}

} // namespace orvex
