#include "setup/keyboard.hpp"

#include "setup/bios.hpp"
#include "setup/boot_info.hpp"

namespace orvex {
namespace {

constexpr u16 take_key = 0x0000;
constexpr u16 peek_at_key = 0x0100;
constexpr u16 get_shift_flags = 0x0200;
constexpr u16 set_repeat_rate = 0x0305;
constexpr u16 fastest_rate_and_shortest_delay = 0;

constexpr u16 get_clock_time = 0x0200;

constexpr u32 timeout_seconds = 30;

bool key_pending() {
    return !bios_query(bios_service::keyboard, peek_at_key).zero();
}

u8 rtc_seconds() {
    return bios_query(bios_service::clock, get_clock_time).dh();
}

} // namespace

void keyboard_set_up() {
    setup_boot_info.keyboard_shift_flags = bios_query(bios_service::keyboard, get_shift_flags).al();
    bios_command(bios_service::keyboard, set_repeat_rate, fastest_rate_and_shortest_delay);
}

u8 read_key() {
    return bios_query(bios_service::keyboard, take_key).al();
}

u8 read_key_timeout() {
    u8 last_seen = rtc_seconds();
    for (u32 changes = 0; changes < timeout_seconds;) {
        if (key_pending()) {
            return read_key();
        }
        if (const u8 now = rtc_seconds(); now != last_seen) {
            last_seen = now;
            ++changes;
        }
    }
    return 0;
}

void flush_keys() {
    while (key_pending()) {
        read_key();
    }
}

} // namespace orvex
