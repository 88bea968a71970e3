#include "setup/console.hpp"

#include "setup/assembly_constants.h"
#include "setup/bios.hpp"
#include "setup/uart.hpp"

namespace orvex {
namespace {

void put_byte(u8 byte) {
    constexpr u16 count = 1;
    bios_command(bios_service::video, TELETYPE_OUTPUT | byte, TELETYPE_PAGE_AND_COLOUR, count);
    if (early_uart_port != 0) {
        uart_transmit(byte);
    }
}

} // namespace

void bios_console_put_char(char ch) {
    if (ch == '\n') {
        put_byte('\r');
    }
    put_byte(ch);
}

void bios_console_write(const char* text) {
    while (*text != '\0') {
        bios_console_put_char(*text++);
    }
}

} // namespace orvex
