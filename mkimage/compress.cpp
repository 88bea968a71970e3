#include "mkimage/compress.hpp"

#include <algorithm>
#include <array>
#include <lzma.h>

#include "lib/unaligned.hpp"
#include "mkimage/refusal.hpp"

namespace orvex {
namespace {

constexpr u32 best_preset = 9;
constexpr u32 dictionary_size_offset = 1;

// How much input the measurement hands over at a time, and so how much it may overestimate.
constexpr std::size_t measuring_step = 256;

// One decoder may fetch a byte a little earlier than another.
constexpr u32 read_ahead_margin = 32;

void check(lzma_ret status) {
    if (status == LZMA_MEM_ERROR) {
        throw std::bad_alloc();
    }
    if (status != LZMA_OK && status != LZMA_STREAM_END) {
        throw refusal("liblzma failed with status " + std::to_string(status));
    }
}

class coder {
public:
    coder() = default;
    coder(const coder&) = delete;
    coder& operator=(const coder&) = delete;
    ~coder() { lzma_end(&stream); }

    // Runs until the input is used up or the buffer is full, and returns what came out.
    std::span<const u8> step(lzma_action action) {
        stream.next_out = buffer_.data();
        stream.avail_out = buffer_.size();
        const lzma_ret status = lzma_code(&stream, action);
        check(status);
        finished = status == LZMA_STREAM_END;
        return {buffer_.data(), stream.next_out};
    }

    lzma_stream stream = LZMA_STREAM_INIT;
    bool finished = false;

private:
    std::array<u8, 0x10000> buffer_;
};

} // namespace

std::vector<u8> compress_payload(std::span<const u8> payload) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, best_preset);
    const u32 declared_dictionary_size = options.dict_size;

    // A dictionary larger than the payload would only cost the encoder memory.
    options.dict_size =
        std::clamp<std::size_t>(payload.size(), LZMA_DICT_SIZE_MIN, declared_dictionary_size);
    coder encoder;
    check(lzma_alone_encoder(&encoder.stream, &options));
    encoder.stream.next_in = payload.data();
    encoder.stream.avail_in = payload.size();

    std::vector<u8> stream;
    while (!encoder.finished) {
        const auto piece = encoder.step(LZMA_FINISH);
        stream.insert(stream.end(), piece.begin(), piece.end());
    }

    // Any upper bound is valid here, and this one gives every image the same stream header.
    store(&stream[dictionary_size_offset], declared_dictionary_size);
    stream.resize(stream.size() + sizeof(u32));
    store<u32>(&stream[stream.size() - sizeof(u32)], payload.size());
    return stream;
}

u32 measure_writer_lead(std::span<const u8> payload_stream) {
    coder decoder;
    check(lzma_alone_decoder(&decoder.stream, UINT64_MAX));

    i64 lead = 0;
    while (!decoder.finished) {
        // All that a step writes is taken to come before any of its reading.
        const u64 read = decoder.stream.total_in;
        decoder.stream.next_in = payload_stream.data() + read;
        decoder.stream.avail_in = std::min(measuring_step, payload_stream.size() - read);
        decoder.step(LZMA_RUN);
        lead = std::max(lead, static_cast<i64>(decoder.stream.total_out - read));
    }
    return lead + read_ahead_margin;
}

} // namespace orvex
