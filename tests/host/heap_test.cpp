/*
 * Walks one heap through a single sequence of calls, in which every step depends on the blocks
 * still held.
 */
#include <gtest/gtest.h>

#include "extract/heap.hpp"

namespace orvex {
namespace {

TEST(Heap, StartsAfreshOnlyWhenItsLastBlockIsReleased) {
    heap_set_up();
    void* const first = heap_alloc(3);
    EXPECT_EQ(heap_alloc(-1), nullptr);
    void* const empty = heap_alloc(0);
    // The 3 bytes were rounded up to 8, and the refused request took nothing.
    EXPECT_EQ(address_of(empty), heap_base + 8);

    heap_release(first);
    EXPECT_EQ(heap_alloc(0x10000 - 8), nullptr);
    EXPECT_EQ(heap_alloc(1), nullptr);

    heap_release(empty);
    EXPECT_EQ(heap_alloc(0xffff), first);
    heap_release(first);
}

} // namespace
} // namespace orvex
