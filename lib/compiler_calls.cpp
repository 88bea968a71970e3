// The C routines that the compiler calls by itself, to copy and clear records.
#include "lib/memory.hpp"

extern "C" {

[[gnu::used]] void* memcpy(void* dest, const void* src, std::size_t n) {
    return orvex::memcpy(dest, src, n);
}

[[gnu::used]] void* memset(void* dest, int c, std::size_t n) {
    return orvex::memset(dest, c, n);
}
}
