// Address line 20. While its gate is closed, every second megabyte mirrors the one below.
#pragma once

namespace orvex {

// 0 once the gate is open, -1 if nothing opens it. Interrupts must be off.
int a20_gate_open();

// About a microsecond, for old chips that cannot take one access right after another.
void port_delay();

} // namespace orvex
