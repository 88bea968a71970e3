// LZMA: a stream of literals and of matches, which repeat earlier output.
#include "extract/lzma.hpp"

#include <algorithm>
#include <utility>

#include "extract/heap.hpp"
#include "extract/lzma_range_decoder.hpp"
#include "lib/unaligned.hpp"

namespace orvex {
namespace lzma {
namespace {

struct [[gnu::packed]] stream_header {
    u8 properties; // lc + 9 * lp + 45 * pb
    u32 dictionary_size;
    u64 decoded_size; // all ones: the stream has an end marker instead

    u32 lc() const { return properties % 9; }     // bits of the previous byte in a literal context
    u32 lp() const { return properties / 9 % 5; } // bits of the position in a literal context
    u32 pb() const { return properties / 45; }    // bits of the position in pos_state
};
constexpr u8 highest_properties = 224;

// The state remembers the kinds of the last few symbols. Below 7, the last one was a literal.
constexpr u32 state_count = 12;
constexpr u32 literal_states = 7;
constexpr u8 state_after_literal[state_count] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 4, 5};

constexpr u32 state_after_match(u32 state) {
    return state < literal_states ? 7 : 10;
}

constexpr u32 state_after_repeat(u32 state) {
    return state < literal_states ? 8 : 11;
}

constexpr u32 state_after_short_repeat(u32 state) {
    return state < literal_states ? 9 : 11;
}

constexpr u32 pos_states = 16;
constexpr u32 shortest_match = 2;
constexpr u32 short_length_bits = 3;
constexpr u32 long_length_bits = 8;

struct length_coder {
    probability choice;
    probability choice_2;
    probability low[pos_states][1 << short_length_bits];
    probability middle[pos_states][1 << short_length_bits];
    probability high[1 << long_length_bits];
};

// A distance starts as a slot, which gives its magnitude and its two highest bits.
constexpr u32 length_states = 4;
constexpr u32 slot_bits = 6;
constexpr u32 first_slot_with_more_bits = 4;
constexpr u32 first_slot_with_direct_bits = 14;
constexpr u32 align_bits = 4;
constexpr u32 end_marker = 0xffffffff;

// Every probability of the stream. The literal coders follow it, one for each context.
struct model {
    probability is_match[state_count][pos_states];
    probability is_rep[state_count];
    probability is_rep_g0[state_count];
    probability is_rep_g1[state_count];
    probability is_rep_g2[state_count];
    probability rep0_long[state_count][pos_states];
    probability pos_slot[length_states][1 << slot_bits];
    probability spec_pos[114];
    probability align[1 << align_bits];
    length_coder match_len;
    length_coder rep_len;
};
constexpr u32 model_size = sizeof(model) / sizeof(probability);
static_assert(model_size == 1846);

enum class outcome { more, finished, corrupt, input_ended };

class decoder {
public:
    decoder(const range_decoder& rc, const stream_header& header, probability* probabilities,
            std::span<u8> output)
        : rc_(rc), model_(*reinterpret_cast<model*>(probabilities)),
          literal_coders_(probabilities + model_size), lc_(header.lc()),
          literal_pos_mask_((1U << header.lp()) - 1), pos_state_mask_((1U << header.pb()) - 1),
          dictionary_size_(header.dictionary_size == 0 ? 1 : header.dictionary_size),
          declared_size_(header.decoded_size > UINT32_MAX ? UINT32_MAX : header.decoded_size),
          output_(output.data()), output_size_(output.size()) {}

    [[gnu::always_inline]] outcome run() {
        for (int i = 0; i < 5; ++i) {
            rc_.code = rc_.code << 8 | read_byte(rc_);
        }
        while (pos_ < declared_size_) {
            const outcome result = decode_symbol();
            if (result == outcome::corrupt) {
                return result;
            }
            if (result == outcome::finished || rc_.size <= 0) {
                break;
            }
        }
        if (rc_.size <= 0) {
            return outcome::input_ended;
        }
        return pos_ == output_size_ && pos_ <= declared_size_ ? outcome::finished
                                                              : outcome::corrupt;
    }

private:
    [[gnu::always_inline]] outcome decode_symbol() {
        const u32 pos_state = pos_ & pos_state_mask_;
        if (!decode_choice(rc_, model_.is_match[state_][pos_state])) {
            return decode_literal();
        }

        const bool repeated = decode_choice(rc_, model_.is_rep[state_]);
        if (repeated) {
            if (pos_ == 0) {
                return outcome::corrupt;
            }
            if (decode_choice(rc_, model_.is_rep_g0[state_])) {
                promote_older_distance();
            } else if (!decode_choice(rc_, model_.rep0_long[state_][pos_state])) {
                state_ = state_after_short_repeat(state_);
                return copy_match(1);
            }
        }

        const u32 length = decode_length(repeated ? model_.rep_len : model_.match_len, pos_state);
        if (repeated) {
            state_ = state_after_repeat(state_);
        } else {
            const u32 distance = decode_distance(length);
            if (distance == end_marker) {
                return outcome::finished;
            }
            if (distance >= dictionary_size_ || distance >= pos_) {
                return outcome::corrupt;
            }
            rep3_ = std::exchange(rep2_, std::exchange(rep1_, std::exchange(rep0_, distance + 1)));
            state_ = state_after_match(state_);
        }
        return copy_match(length + shortest_match);
    }

    [[gnu::always_inline]] outcome decode_literal() {
        const u32 context = ((pos_ & literal_pos_mask_) << lc_) + (previous_byte_ >> (8 - lc_));
        probability* const coder = literal_coders_ + context * literal_coder_size;
        previous_byte_ = state_ < literal_states
                             ? decode_tree(rc_, coder, 8)
                             : decode_matched_literal(rc_, coder, output_[pos_ - rep0_]);
        if (pos_ == output_size_) {
            return outcome::corrupt;
        }
        output_[pos_++] = previous_byte_;
        state_ = state_after_literal[state_];
        return outcome::more;
    }

    // Moves rep1, rep2 or rep3 to the front.
    [[gnu::always_inline]] void promote_older_distance() {
        if (decode_choice(rc_, model_.is_rep_g1[state_])) {
            if (decode_choice(rc_, model_.is_rep_g2[state_])) {
                std::swap(rep2_, rep3_);
            }
            std::swap(rep1_, rep2_);
        }
        std::swap(rep0_, rep1_);
    }

    // Counted from shortest_match.
    [[gnu::always_inline]] u32 decode_length(length_coder& coder, u32 pos_state) {
        constexpr u32 short_lengths = 1 << short_length_bits;
        if (!decode_choice(rc_, coder.choice)) {
            return decode_tree(rc_, coder.low[pos_state], short_length_bits);
        }
        if (!decode_choice(rc_, coder.choice_2)) {
            return short_lengths + decode_tree(rc_, coder.middle[pos_state], short_length_bits);
        }
        return 2 * short_lengths + decode_tree(rc_, coder.high, long_length_bits);
    }

    // 0 means the previous byte.
    [[gnu::always_inline]] u32 decode_distance(u32 length) {
        const u32 length_state = std::min(length, length_states - 1);
        const u32 slot = decode_tree(rc_, model_.pos_slot[length_state], slot_bits);
        if (slot < first_slot_with_more_bits) {
            return slot;
        }
        const u32 low_bits = slot / 2 - 1;
        const u32 base = (2 | (slot & 1)) << low_bits;
        if (slot < first_slot_with_direct_bits) {
            // These trees lie back to back, without the unused index 0.
            return base + decode_reverse_tree(rc_, model_.spec_pos + (base - slot) - 1, low_bits);
        }
        const u32 middle = decode_direct_bits(rc_, low_bits - align_bits) << align_bits;
        return base + middle + decode_reverse_tree(rc_, model_.align, align_bits);
    }

    // Byte by byte, so that a match which overlaps its own output repeats it.
    [[gnu::always_inline]] outcome copy_match(u32 length) {
        if (length > output_size_ - pos_) {
            return outcome::corrupt;
        }
        u8* to = output_ + pos_;
        const u8* from = to - rep0_;
        pos_ += length;
        do {
            previous_byte_ = *from++;
            *to++ = previous_byte_;
        } while (--length != 0);
        return outcome::more;
    }

    range_decoder rc_;
    model& model_;
    probability* const literal_coders_;
    const u32 lc_;
    const u32 literal_pos_mask_;
    const u32 pos_state_mask_;
    const u32 dictionary_size_;
    const u32 declared_size_;
    u8* const output_;
    const u32 output_size_;

    u32 pos_ = 0;
    u32 state_ = 0;
    u32 previous_byte_ = 0;

    // How far back the last four matches reached, the newest first. None ever exceeds pos_.
    u32 rep0_ = 1;
    u32 rep1_ = 1;
    u32 rep2_ = 1;
    u32 rep3_ = 1;
};

[[gnu::always_inline]] inline stream_header read_header(range_decoder& rc) {
    u8 bytes[sizeof(stream_header)];
    for (u8& byte : bytes) {
        byte = read_byte(rc);
    }
    return load<stream_header>(bytes);
}

} // namespace
} // namespace lzma

bool lzma_decode(std::span<const u8> stream, std::span<u8> output, error_callback error) {
    using namespace lzma;

    range_decoder rc{
        .refill = input_refill_none,
        .next = stream.data(),
        .start = stream.data(),
        .end = stream.data() + stream.size(),
        .size = static_cast<i32>(stream.size()),
        .code = 0,
        .range = UINT32_MAX,
        .bound = 0,
        .error = error,
    };
    const stream_header header = read_header(rc);
    if (header.properties > highest_properties) {
        error("bad header");
        return false;
    }

    const u32 count = model_size + (literal_coder_size << (header.lc() + header.lp()));
    auto* probabilities = static_cast<probability*>(heap_alloc(count * sizeof(probability)));
    if (probabilities == nullptr) {
        return false;
    }
    std::fill_n(probabilities, count, even_odds);

    const outcome result = decoder(rc, header, probabilities, output).run();
    if (result == outcome::corrupt) {
        error("LZMA data is corrupt");
    }
    heap_release(probabilities);
    return result == outcome::finished;
}

} // namespace orvex
