// Blocks of bytes.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

bool bytes_differ(const void* a, const void* b, u32 n);
bool bytes_differ_2(const void* a, const void* b, u32 n);

// Copies forwards, so the blocks may overlap only if dest is the lower one.
void* memcpy(void* dest, const void* src, u32 n);

// Copies correctly whatever the overlap.
void* memmove(void* dest, const void* src, u32 n);

void* memset(void* dest, int c, u32 n);

} // namespace orvex
