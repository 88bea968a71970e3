#include "setup/serial_options.hpp"

#include "lib/number.hpp"
#include "lib/string.hpp"
#include "setup/command_line.hpp"
#include "setup/uart.hpp"

namespace orvex {
namespace {

constexpr u32 serial_port_bases[] = {0x3f8, 0x2f8};
constexpr u32 default_port = serial_port_bases[0];
constexpr u32 default_rate = 9600;

constexpr u32 any_base = 0;

u32 take_number(const char*& text, u32 base) {
    return parse_u64_prefix(text, &text, base);
}

// A port of 0 is none: the text then stays where it is.
u32 take_hexadecimal_port(const char*& text) {
    const char* behind = text;
    const u32 port = take_number(behind, 16);
    if (port == 0) {
        return default_port;
    }
    text = behind;
    return port;
}

// 0 if the text names no serial port.
u32 take_earlyprintk_port(const char*& text) {
    const bool serial = take_prefix(text, "serial");
    if (take_prefix(text, ",") && serial && has_prefix(text, "0x")) {
        return take_hexadecimal_port(text);
    }
    if (take_prefix(text, "ttyS")) {
        const char unit = *text != '\0' ? *text++ : '0';
        return serial_port_bases[unit == '1' ? 1 : 0];
    }
    return serial ? default_port : 0;
}

void start_console(u32 port, u32 rate) {
    uart_setup(port, static_cast<i32>(rate != 0 ? rate : default_rate));
}

// earlyprintk=serial[,0xPORT][,RATE] or earlyprintk=[serial,]ttySn[,RATE]
void apply_earlyprintk_option() {
    char value[32];
    if (!read_option_value("earlyprintk", value)) {
        return;
    }
    const char* text = value;
    if (const u32 port = take_earlyprintk_port(text); port != 0) {
        take_prefix(text, ",");
        start_console(port, take_number(text, any_base));
    }
}

// console=uart8250,io,PORT[,RATE] or console=uart,io,PORT[,RATE]
void apply_console_option() {
    char value[64];
    if (!read_option_value("console", value)) {
        return;
    }
    const char* text = value;
    if (!take_prefix(text, "uart8250,io,") && !take_prefix(text, "uart,io,")) {
        return;
    }
    if (const u32 port = take_number(text, any_base); port != 0) {
        start_console(port, take_prefix(text, ",") ? take_number(text, any_base)
                                                   : uart_present_rate(port));
    }
}

} // namespace

// Not inlined: its buffers would stay on the stack for as long as setup_main runs.
[[gnu::noinline]] void serial_console_options() {
    apply_earlyprintk_option();
    if (early_uart_port == 0) {
        apply_console_option();
    }
}

} // namespace orvex
