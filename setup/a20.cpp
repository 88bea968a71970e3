#include "setup/a20.hpp"

#include "lib/port_io.hpp"
#include "setup/bios.hpp"
#include "setup/segments.hpp"

namespace orvex {
namespace {

constexpr u16 post_code_port = 0x80;

constexpr u16 bios_enable_a20 = 0x2401;

// The 8042 keyboard controller.
namespace kbc {
constexpr u16 data_port = 0x60;
constexpr u16 status_port = 0x64;
constexpr u16 command_port = 0x64;

constexpr u8 output_full = 0x01;
constexpr u8 input_full = 0x02;
constexpr u8 floating_bus = 0xff;

constexpr u8 write_output_port = 0xd1;
constexpr u8 output_port_with_a20 = 0xdf;
constexpr u8 no_operation = 0xff;

constexpr u32 most_status_reads = 100'000;
constexpr u32 most_floating_reads = 32;
} // namespace kbc

namespace system_control {
constexpr u16 port = 0x92;
constexpr u8 fast_reset = 0x01;
constexpr u8 a20 = 0x02;
} // namespace system_control

constexpr u32 most_passes = 255;
constexpr u32 quick_tries = 32;
constexpr u32 patient_tries = 0x200000;

// The vector of INT 80h, which is not raised meanwhile, and the dword 1 MiB above it.
constexpr far_ptr<u32> probe_word{.offset = 0x0200, .segment = 0x0000};
constexpr far_ptr<u32> probe_mirror{.offset = 0x0210, .segment = 0xffff};

// Whether the two dwords come to differ. Memory is left as it was.
bool a20_probe(u32 tries) {
    const u32 saved = probe_word.read();
    bool open = false;
    for (u32 counter = saved; !open && tries != 0; --tries) {
        probe_word.write(++counter);
        port_delay();
        open = probe_mirror.read() != counter;
    }
    probe_word.write(saved);
    return open;
}

// 0 when the controller can take a byte, -1 if there is none or it stays busy.
int kbc_drain() {
    u32 floating_reads = 0;
    for (u32 reads = 0; reads < kbc::most_status_reads; ++reads) {
        port_delay();
        const u8 status = port_io_table.read_byte(kbc::status_port);
        if (status == kbc::floating_bus && ++floating_reads == kbc::most_floating_reads) {
            break;
        }
        if ((status & kbc::output_full) != 0) {
            port_delay();
            port_io_table.read_byte(kbc::data_port);
        } else if ((status & kbc::input_full) == 0) {
            return 0;
        }
    }
    return -1;
}

void kbc_send(u8 byte, u16 port) {
    kbc_drain();
    port_io_table.write_byte(byte, port);
}

bool open_by_bios() {
    bios_command(bios_service::system, bios_enable_a20);
    return a20_probe(quick_tries);
}

bool open_by_keyboard_controller() {
    const bool controller_ready = kbc_drain() == 0;
    if (a20_probe(quick_tries)) {
        return true; // the BIOS has acted late
    }
    if (!controller_ready) {
        return false;
    }
    kbc_send(kbc::write_output_port, kbc::command_port);
    kbc_send(kbc::output_port_with_a20, kbc::data_port);
    kbc_send(kbc::no_operation, kbc::command_port); // ends the sequence for emulated controllers
    kbc_drain();
    return a20_probe(patient_tries);
}

bool open_by_system_control_port() {
    // Written as 1, fast_reset restarts the machine.
    const u8 value = port_io_table.read_byte(system_control::port) & ~system_control::fast_reset;
    port_io_table.write_byte(value | system_control::a20, system_control::port);
    return a20_probe(patient_tries);
}

} // namespace

int a20_gate_open() {
    for (u32 pass = 0; pass < most_passes; ++pass) {
        if (a20_probe(quick_tries) || open_by_bios() || open_by_keyboard_controller() ||
            open_by_system_control_port()) {
            return 0;
        }
    }
    return -1;
}

void port_delay() {
    port_io_table.write_byte(0, post_code_port);
}

} // namespace orvex
