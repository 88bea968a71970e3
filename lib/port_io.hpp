// I/O ports, and the halt.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

u8 port_in8(u16 port);
void port_out8(u8 value, u16 port);
void port_out16(u16 value, u16 port);

struct port_operations {
    u8 (*read_byte)(u16 port);
    void (*write_byte)(u8 value, u16 port);
    void (*write_word)(u16 value, u16 port);
};

// Every port access goes through this table. It is filled at run time, because an initialised
// pointer would need a relocation.
extern port_operations port_io_table;
void install_port_io_table();

[[noreturn]] void halt_forever();

} // namespace orvex
