// The decompress_heap: a bump allocator that starts afresh when its last block is released.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

constexpr u32 decompress_heap_size = 0x10000;

extern uptr heap_base; // 0 until heap_set_up has run

void heap_set_up();

// A block aligned to 8, or null. A refusal holds until the heap starts afresh.
void* heap_alloc(i32 size);
void heap_release(void* block);

} // namespace orvex
