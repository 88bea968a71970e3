#include "lib/memory.hpp"

#include "lib/unaligned.hpp"

namespace orvex {

bool bytes_differ(const void* a, const void* b, u32 n) {
    for (u32 i = 0; i < n; ++i) {
        if (static_cast<const u8*>(a)[i] != static_cast<const u8*>(b)[i]) {
            return true;
        }
    }
    return false;
}

bool bytes_differ_2(const void* a, const void* b, u32 n) {
    return bytes_differ(a, b, n);
}

void* memcpy(void* dest, const void* src, u32 n) {
    auto* to = static_cast<u8*>(dest);
    const auto* from = static_cast<const u8*>(src);
    for (; n >= sizeof(u32); n -= sizeof(u32), to += sizeof(u32), from += sizeof(u32)) {
        store(to, load<u32>(from));
    }
    while (n-- != 0) {
        *to++ = *from++;
    }
    return dest;
}

void* memmove(void* dest, const void* src, u32 n) {
    const bool dest_inside_source =
        address_of(src) < address_of(dest) && address_of(dest) - address_of(src) < n;
    if (!dest_inside_source) {
        return memcpy(dest, src, n);
    }
    while (n-- != 0) {
        static_cast<u8*>(dest)[n] = static_cast<const u8*>(src)[n];
    }
    return dest;
}

void* memset(void* dest, int c, u32 n) {
    auto* to = static_cast<u8*>(dest);
    const auto byte = static_cast<u8>(c);
    for (; n >= sizeof(u32); n -= sizeof(u32), to += sizeof(u32)) {
        store<u32>(to, byte * 0x01010101U);
    }
    while (n-- != 0) {
        *to++ = byte;
    }
    return dest;
}

} // namespace orvex
