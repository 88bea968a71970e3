// The arithmetic coder beneath LZMA: turns bytes into bits, given how likely each bit is.
//
// Everything here is inlined into one loop, so that the record never has an address and the
// compiler can keep its fields in registers.
#pragma once

#include "extract/lzma.hpp"

namespace orvex::lzma {

// How likely a 0 bit is, in units of 1/2048.
using probability = u16;
constexpr u32 probability_bits = 11;
constexpr u32 certainty = 1U << probability_bits;
constexpr probability even_odds = certainty / 2;

// Each bit moves its probability 1/32 of the way towards what it was.
constexpr u32 adaptation_shift = 5;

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
    if (rc.range < smallest_range) [[unlikely]] {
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

[[gnu::always_inline]] inline u32 lzma_decode_bit(range_decoder& rc, probability& p, u32& symbol) {
    const u32 bit = decode_choice(rc, p);
    symbol = symbol * 2 + bit;
    return bit;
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

// A tree has its root at index 1; the bits so far, behind a leading 1, index the next node.
[[gnu::always_inline]] inline u32 decode_tree(range_decoder& rc, probability* tree, u32 bits) {
    u32 symbol = 1;
    while (symbol < 1U << bits) {
        lzma_decode_bit(rc, tree[symbol], symbol);
    }
    return symbol - (1U << bits);
}

// The same, with the value's lowest bit first.
[[gnu::always_inline]] inline u32 decode_reverse_tree(range_decoder& rc, probability* tree,
                                                      u32 bits) {
    u32 symbol = 1;
    u32 value = 0;
    for (u32 i = 0; i < bits; ++i) {
        value |= lzma_decode_bit(rc, tree[symbol], symbol) << i;
    }
    return value;
}

// A byte that probably resembles match_byte: it has trees of its own until a bit differs.
[[gnu::always_inline]] inline u8 decode_matched_literal(range_decoder& rc, probability* trees,
                                                        u32 match_byte) {
    u32 symbol = 1;
    u32 matching = 0x100;
    while (symbol < 0x100) {
        match_byte <<= 1;
        const u32 match_bit = match_byte & matching;
        const u32 bit = lzma_decode_bit(rc, trees[matching + match_bit + symbol], symbol);
        matching &= match_bit ^ (bit - 1);
    }
    return symbol;
}

} // namespace orvex::lzma
