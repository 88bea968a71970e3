#include "setup/uart.hpp"

#include "lib/port_io.hpp"

namespace orvex {

u32 early_uart_port;

namespace {

enum uart_register : u8 {
    data = 0,
    interrupt_enable = 1,
    fifo_control = 2,
    line_control = 3,
    modem_control = 4,
    line_status = 5,

    // In place of the first two while divisor_latch_access is set.
    divisor_low = 0,
    divisor_high = 1,
};

constexpr u8 eight_bits_no_parity = 0x03; // in line_control
constexpr u8 divisor_latch_access = 0x80; // in line_control
constexpr u8 dtr_and_rts = 0x03;          // in modem_control
constexpr u8 transmitter_empty = 0x20;    // in line_status

constexpr i32 undivided_rate = 115200;
constexpr u32 most_status_reads = 0xffff;

u8 read(u32 port, uart_register which) {
    return port_io_table.read_byte(port + which);
}

void write(u32 port, uart_register which, u8 value) {
    port_io_table.write_byte(value, port + which);
}

// Returns what line_control held.
u8 open_divisor_latch(u32 port) {
    const u8 control = read(port, line_control);
    write(port, line_control, control | divisor_latch_access);
    return control;
}

} // namespace

void uart_setup(u32 port, i32 rate) {
    write(port, line_control, eight_bits_no_parity);
    write(port, interrupt_enable, 0);
    write(port, fifo_control, 0);
    write(port, modem_control, dtr_and_rts);

    const i32 divisor = undivided_rate / rate;
    const u8 control = open_divisor_latch(port);
    write(port, divisor_low, divisor);
    write(port, divisor_high, divisor >> 8);
    write(port, line_control, control & ~divisor_latch_access);

    early_uart_port = port;
}

u32 uart_present_rate(u32 port) {
    const u8 control = open_divisor_latch(port);
    u32 divisor = read(port, divisor_low);
    divisor |= read(port, divisor_high) << 8;
    write(port, line_control, control);
    return divisor != 0 ? undivided_rate / divisor : 0;
}

void uart_transmit(u8 byte) {
    for (u32 reads = 0; reads < most_status_reads; ++reads) {
        if ((read(early_uart_port, line_status) & transmitter_empty) != 0) {
            break;
        }
        asm volatile("pause"); // encoded as REP NOP, which a 386 runs as a NOP
    }
    write(early_uart_port, data, byte);
}

} // namespace orvex
