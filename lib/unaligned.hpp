// Reading and writing a value that may lie at any address.
#pragma once

namespace orvex {

template <class T>
T load(const void* from) {
    T value;
    __builtin_memcpy(&value, from, sizeof value);
    return value;
}

template <class T>
void store(void* to, const T& value) {
    __builtin_memcpy(to, &value, sizeof value);
}

} // namespace orvex
