// Printing on the first serial port: print("at ", hex{address}, ", ", size, " bytes\n").
#pragma once

#include <orvex/types.hpp>

namespace demo {

using namespace orvex;

inline void write_port(u16 port, u8 value) {
    asm volatile("outb %0, %1" : : "a"(value), "d"(port));
}

inline u8 read_port(u16 port) {
    u8 value;
    asm volatile("inb %1, %0" : "=a"(value) : "d"(port));
    return value;
}

inline void put(char c) {
    constexpr u16 data = 0x3f8;
    constexpr u16 line_status = 0x3fd;
    constexpr u8 transmitter_empty = 0x20;

    // Terminals need a carriage return to go back to the first column. The inner call does not
    // recurse again.
    if (c == '\n') {
        put('\r');
    }
    // Waits until the port can take another byte; writing earlier could lose the one before.
    while ((read_port(line_status) & transmitter_empty) == 0) {
    }
    write_port(data, c);
}

inline void put(const char* text) {
    while (*text != '\0') {
        put(*text++);
    }
}

// The recursion prints the leading digits first: 305 calls put(30), which calls put(3), giving 3,
// 0, 5. Zero prints one digit.
inline void put(u32 number) {
    if (number >= 10) {
        put(number / 10);
    }
    put(static_cast<char>('0' + number % 10));
}

struct hex {
    u64 value;
    int digits = 8;
};

inline void put(hex number) {
    put("0x");
    while (number.digits-- != 0) {
        // With four digits the shifts are 12, 8, 4 and 0. Higher digits of the value are dropped.
        put("0123456789abcdef"[number.value >> number.digits * 4 & 0xf]);
    }
}

void print(auto... pieces) {
    (put(pieces), ...);
}

} // namespace demo
