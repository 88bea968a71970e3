#include "extract/heap.hpp"

#include "lib/align.hpp"

namespace orvex {

uptr heap_base;

namespace {

constexpr u32 block_alignment = 8;

alignas(block_alignment) u8 decompress_heap[decompress_heap_size];
uptr heap_limit;
uptr heap_next;
i32 heap_live_count;

} // namespace

void heap_set_up() {
    heap_base = address_of(decompress_heap);
    heap_limit = heap_base + decompress_heap_size;
    heap_next = heap_base;
}

void* heap_alloc(i32 size) {
    if (size < 0) {
        return nullptr;
    }
    const uptr block = align_up(heap_next, block_alignment);
    heap_next = block + size;
    if (heap_next >= heap_limit) {
        return nullptr;
    }
    ++heap_live_count;
    return pointer_to<void>(block);
}

void heap_release(void* /*block*/) {
    if (--heap_live_count == 0) {
        heap_next = heap_base;
    }
}

} // namespace orvex
