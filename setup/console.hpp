// The setup's text output: the BIOS teletype, and the early UART if there is one.
#pragma once

namespace orvex {

// A line feed goes out as carriage return and line feed.
void bios_console_put_char(char ch);

void bios_console_write(const char* text);

} // namespace orvex
