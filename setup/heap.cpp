#include "setup/heap.hpp"

#include <algorithm>

#include "lib/align.hpp"
#include "setup/assembly_constants.h"

namespace orvex {

extern "C" u8 zeroed_data_end[];

namespace {

constexpr u32 block_alignment = 2;

u8* setup_heap_limit = zeroed_data_end;
u8* setup_heap_next = zeroed_data_end;

u32 stack_pointer() {
    u32 esp;
    asm volatile("movl %%esp, %0" : "=r"(esp));
    return esp;
}

} // namespace

void heap_set_limit(u16 heap_end_offset) {
    setup_heap_limit = pointer_to<u8>(
        std::min(entry_jump_offset + heap_end_offset, stack_pointer() - SETUP_STACK_SIZE));
}

void heap_reset() {
    setup_heap_next = zeroed_data_end;
}

bool heap_has_room(i32 size) {
    // Signed, because a low stack puts the limit below the start.
    return static_cast<i32>(address_of(setup_heap_limit) - address_of(setup_heap_next)) >= size;
}

void* heap_allocate(u32 size) {
    u8* const block = pointer_to<u8>(align_up(address_of(setup_heap_next), block_alignment));
    setup_heap_next = block + size;
    return block;
}

} // namespace orvex
