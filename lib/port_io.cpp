#include "lib/port_io.hpp"

namespace orvex {

port_operations port_io_table;

u8 port_in8(u16 port) {
    u8 value;
    asm volatile("inb %1, %0" : "=a"(value) : "d"(port));
    return value;
}

void port_out8(u8 value, u16 port) {
    asm volatile("outb %0, %1" : : "a"(value), "d"(port));
}

void port_out16(u16 value, u16 port) {
    asm volatile("outw %0, %1" : : "a"(value), "d"(port));
}

void install_port_io_table() {
    port_io_table.read_byte = port_in8;
    port_io_table.write_byte = port_out8;
    port_io_table.write_word = port_out16;
}

void halt_forever() {
    for (;;) {
        asm volatile("hlt" : : : "memory");
    }
}

} // namespace orvex
