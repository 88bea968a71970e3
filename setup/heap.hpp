// The memory between the setup's data and its stack. Blocks are never given back one by one.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// Until this is called the heap has no room. It ends where the loader says, or sooner if the stack
// would be left with less than its share.
void heap_set_limit(u16 heap_end_offset);

void heap_reset();

bool heap_has_room(i32 size);

// At an even offset. The caller has made sure of the room.
void* heap_allocate(u32 size);

} // namespace orvex
