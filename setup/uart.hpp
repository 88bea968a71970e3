// The sending side of a 16550-compatible UART.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

extern u32 early_uart_port; // 0: none

// Programs 8 data bits, no parity and 1 stop bit, and makes this the early UART. The rate is not 0.
void uart_setup(u32 port, i32 rate);

// The rate that the UART is programmed for; 0 if its divisor is.
u32 uart_present_rate(u32 port);

// To the early UART. One that never gets ready only slows this down.
void uart_transmit(u8 byte);

} // namespace orvex
