// The arithmetic coder beneath LZMA: turns bytes into bits, given how likely each bit is.
//
// Everything here is inlined into one loop, so that the record never has an address and the
// compiler can keep its fields in registers.
#pragma once

#include "extract/lzma.hpp"
#include "lib/unaligned.hpp"

namespace orvex::lzma {

// How likely a 0 bit is, in units of 1/2048.
using probability = u16;
constexpr u32 probability_bits = 11;
constexpr u32 certainty = 1U << probability_bits;
constexpr probability even_odds = certainty / 2;

// Each bit moves its probability 1/32 of the way towards what it was.
constexpr u32 adaptation_shift = 5;
constexpr u32 highest_odds = certainty - ((1U << adaptation_shift) - 1);

constexpr u32 smallest_range = 1U << 24;
constexpr u32 refill_size = 0x10000;

struct range_decoder {
    i32 (*refill)(const u8* buffer, u32 max_bytes);
    const u8* next;
    const u8* start;
    const u8* end;
    i32 size; // 0 or less once a refill has failed
    u32 code;
    u32 range;
    u32 bound;
    error_callback error;
};

// The whole stream is in memory from the start, so there is never more.
inline i32 input_refill_none(const u8* /*buffer*/, u32 /*max_bytes*/) {
    return -1;
}

// After a failure the stream's first byte stands in for each missing one.
[[gnu::always_inline]] inline void lzma_input_refill(range_decoder& rc) {
    rc.size = rc.refill(rc.start, refill_size);
    if (rc.size <= 0) {
        rc.error("unexpected EOF");
    }
    rc.next = rc.start;
    rc.end = rc.size > 0 ? rc.start + rc.size : rc.start;
}

[[gnu::always_inline]] inline u8 read_byte(range_decoder& rc) {
    if (rc.next >= rc.end) [[unlikely]] {
        lzma_input_refill(rc);
    }
    return *rc.next++;
}

[[gnu::always_inline]] inline void normalise(range_decoder& rc) {
    if (rc.range < smallest_range) {
        rc.code = rc.code << 8 | read_byte(rc);
        rc.range <<= 8;
    }
}

// A bit that decides what is decoded next: the caller branches on it anyway.
[[gnu::always_inline]] inline bool decode_choice(range_decoder& rc, probability& p) {
    normalise(rc);
    rc.bound = (rc.range >> probability_bits) * p;
    if (rc.code < rc.bound) {
        rc.range = rc.bound;
        p += (certainty - p) >> adaptation_shift;
        return false;
    }
    rc.range -= rc.bound;
    rc.code -= rc.bound;
    p -= p >> adaptation_shift;
    return true;
}

// All ones, or 0. The empty statement hides where the mask came from: a compiler that knows turns
// each use of it back into a test of the condition.
[[gnu::always_inline]] inline u32 mask_of(bool condition) {
    u32 mask = 0U - condition;
    asm("" : "+r"(mask));
    return mask;
}

// A bit that is only data. It is as good as random, so a branch on it would be mispredicted half of
// the time: this is decode_choice again, in arithmetic. `odds` is the value of p, which the caller
// may have fetched early. Shifts the bit into symbol, and returns a mask: all ones for a 0 bit.
[[gnu::always_inline]] inline u32 lzma_decode_bit(range_decoder& rc, probability& p, u32 odds,
                                                  u32& symbol) {
    normalise(rc);
    rc.bound = (rc.range >> probability_bits) * odds;
    rc.range -= rc.bound;
    rc.range = rc.code < rc.bound ? rc.bound : rc.range;
    const u32 if_zero = mask_of(rc.code < rc.bound);
    rc.code -= rc.bound;
    rc.code += rc.bound & if_zero;

    // Both adaptations in one: for a 0 bit the sum is negative, and the shift rounds it down.
    p = odds - ((odds + (if_zero & -highest_odds)) >> adaptation_shift);
    symbol = symbol * 2 + 1 + if_zero;
    return if_zero;
}

// Bits at even odds, which need no probability.
[[gnu::always_inline]] inline u32 decode_direct_bits(range_decoder& rc, u32 count) {
    u32 value = 0;
    do {
        normalise(rc);
        rc.range >>= 1;
        const u32 bit = rc.code >= rc.range;
        rc.code -= rc.range & -bit;
        value = value * 2 + bit;
    } while (--count != 0);
    return value;
}

// A walk down a tree of probabilities. The root is at index 1, and the children of node n are at
// 2n and 2n + 1, so the index is a 1 followed by the bits so far.
struct tree_walk {
    probability* tree;
    u32 symbol = 1;
    u32 odds = tree[symbol];

    // Fetches both children, since that need not wait for the bit, and keeps one. Below the last
    // level it fetches other probabilities of the same array, which are never used.
    [[gnu::always_inline]] u32 step(range_decoder& rc) {
        const u32 node = symbol;
        const u32 if_zero = lzma_decode_bit(rc, tree[node], odds, symbol);
        const auto children = load<u32>(tree + 2 * node);
        odds = children << (if_zero & 16) >> 16;
        return if_zero;
    }
};

[[gnu::always_inline]] inline u32 decode_tree(range_decoder& rc, probability* tree, u32 bits) {
    tree_walk walk{tree};
    while (walk.symbol < 1U << bits) {
        walk.step(rc);
    }
    return walk.symbol - (1U << bits);
}

// The same, with the value's lowest bit first.
[[gnu::always_inline]] inline u32 decode_reverse_tree(range_decoder& rc, probability* tree,
                                                      u32 bits) {
    tree_walk walk{tree};
    u32 value = 0;
    for (u32 weight = 1; weight < 1U << bits; weight *= 2) {
        value |= weight & ~walk.step(rc);
    }
    return value;
}

// A literal coder is three trees: the plain one, and one each for where a 0 or a 1 is expected.
constexpr u32 literal_tree_size = 0x100;
constexpr u32 literal_coder_size = 3 * literal_tree_size;

// Expects the bits of match_byte until one differs, and decodes the rest plainly.
[[gnu::always_inline]] inline u8 decode_matched_literal(range_decoder& rc, probability* coder,
                                                        u32 match_byte) {
    u32 symbol = 1;
    do {
        match_byte <<= 1;
        const u32 expected = match_byte & literal_tree_size;
        probability& p = coder[literal_tree_size + expected + symbol];
        const u32 if_zero = lzma_decode_bit(rc, p, p, symbol);
        if ((if_zero & literal_tree_size) == expected) {
            break; // a 0 where a 1 was expected, or the reverse
        }
    } while (symbol < literal_tree_size);

    tree_walk walk{coder, symbol};
    while (walk.symbol < literal_tree_size) {
        walk.step(rc);
    }
    return walk.symbol;
}

} // namespace orvex::lzma
