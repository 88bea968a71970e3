// Fixed-width integers, and the two conversions between an address and a pointer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace orvex {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;
using i32 = std::int32_t;
using i64 = std::int64_t;
using uptr = std::uintptr_t;

constexpr u32 page_size = 0x1000;

template <class T>
T* pointer_to(uptr address) {
    return reinterpret_cast<T*>(address);
}

inline uptr address_of(const volatile void* pointer) {
    return reinterpret_cast<uptr>(pointer);
}

// Four characters as the little-endian word that they make in memory.
consteval u32 four_characters(const char (&text)[5]) {
    return text[0] | text[1] << 8 | text[2] << 16 | text[3] << 24;
}

} // namespace orvex
