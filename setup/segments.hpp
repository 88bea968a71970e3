// Real-mode addresses. A C++ pointer is an offset in the setup's own segment; all other memory is
// reached through what this file offers.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

constexpr u32 paragraph_size = 16;
constexpr u32 segment_size = 0x10000;

inline u16 setup_segment() {
    u16 segment;
    asm("movw %%ds, %0" : "=rm"(segment));
    return segment;
}

constexpr u32 linear_address(u16 segment, u32 offset) {
    return segment * paragraph_size + offset;
}

inline u32 linear_address(const void* object) {
    return linear_address(setup_segment(), address_of(object));
}

// Laid out as the BIOS keeps one. Each access loads GS, which nothing else uses.
template <class T>
struct far_ptr {
    u16 offset;
    u16 segment;

    T read() const {
        T value;
        asm volatile("movw %w1, %%gs; mov %%gs:(%2), %0"
                     : "=q"(value)
                     : "r"(segment), "r"(u32{offset}));
        return value;
    }

    void write(T value) const {
        asm volatile("movw %w1, %%gs; mov %0, %%gs:(%2)"
                     :
                     : "q"(value), "r"(segment), "r"(u32{offset}));
    }
};

// Chooses the other side of the two copies below. It is kept in FS.
inline void select_segment(u16 segment) {
    asm volatile("movw %w0, %%fs" : : "r"(segment));
}

void copy_from_segment(void* dest, u16 src, u16 n);
void copy_to_segment(u16 dest, const void* src, u16 n);

} // namespace orvex
