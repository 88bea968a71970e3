// Rounding to a power of two.
#pragma once

#include <type_traits>

namespace orvex {

template <class T>
constexpr T align_down(T value, std::type_identity_t<T> alignment) {
    return value & ~(alignment - 1);
}

template <class T>
constexpr T align_up(T value, std::type_identity_t<T> alignment) {
    return align_down<T>(value + (alignment - 1), alignment);
}

} // namespace orvex
