/*
 * Reaches the indexed VGA registers through a pair of ports, and finds the pair that the CRT
 * controller uses.
 */
#include "setup/video/vga_registers.hpp"

#include "lib/port_io.hpp"

namespace orvex {

u8 vga_reg_read(u16 port, u8 index) {
    port_io_table.write_byte(index, port);
    return port_io_table.read_byte(port + 1);
}

void vga_reg_write(u8 value, u16 port, u8 index) {
    // One word write serves both ports: the index is the low byte, the value the high byte for
    // port + 1.
    port_io_table.write_word(value << 8 | index, port);
}

u16 vga_crtc_base() {
    constexpr u8 colour_addresses = 0x01;
    const bool colour =
        (port_io_table.read_byte(vga::misc_output_read_port) & colour_addresses) != 0;
    return colour ? vga::colour_crtc_port : vga::monochrome_crtc_port;
}

} // namespace orvex
