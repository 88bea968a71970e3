/*
 * Runs the boot code's LZMA decoder on streams made by liblzma. compress() builds a stream in the
 * .lzma format, and a test may then alter its header or its body. decode() runs the decoder on a
 * newly set up heap and gathers its messages in errors, which holds those of the latest call only.
 * expect_corrupt() combines both for streams that must fail with exactly one message.
 */
#include <gmock/gmock.h>
#include <lzma.h>

#include "extract/heap.hpp"
#include "extract/lzma.hpp"
#include "lib/unaligned.hpp"
#include "mkimage/files.hpp"
#include "tests/rig/scratch.hpp"

namespace orvex {
namespace {

using rig::bytes;
using testing::ElementsAre;

// The header is one byte for lc, lp and pb, four for the dictionary size and eight for the decoded
// size.
constexpr u32 dictionary_size_offset = 1;
constexpr u32 decoded_size_offset = 5;
constexpr u32 header_size = 13;

bytes compress(const bytes& data, u32 lc = 3, u32 lp = 0, u32 pb = 2) {
    lzma_options_lzma options;
    lzma_lzma_preset(&options, 6);
    options.dict_size = 1 << 20;
    options.lc = lc;
    options.lp = lp;
    options.pb = pb;

    // A single lzma_code call must finish the stream, so there is room for data that does not
    // shrink.
    bytes stream(data.size() * 2 + 64);
    lzma_stream encoder = LZMA_STREAM_INIT;
    EXPECT_EQ(lzma_alone_encoder(&encoder, &options), LZMA_OK);
    encoder.next_in = data.data();
    encoder.avail_in = data.size();
    encoder.next_out = stream.data();
    encoder.avail_out = stream.size();
    EXPECT_EQ(lzma_code(&encoder, LZMA_FINISH), LZMA_STREAM_END);
    lzma_end(&encoder);
    return {stream.data(), encoder.next_out};
}

// Kept outside decode() because the callback there captures nothing.
std::vector<std::string> errors;

// Both buffers have their exact size, so the sanitizer sees any step beyond them.
std::optional<bytes> decode(const bytes& stream, std::size_t output_size) {
    errors.clear();
    heap_set_up();
    bytes output(output_size);
    const bool decoded =
        lzma_decode(stream, output, [](const char* message) { errors.emplace_back(message); });
    return decoded ? std::optional(output) : std::nullopt;
}

void expect_corrupt(const bytes& stream, std::size_t output_size) {
    EXPECT_FALSE(decode(stream, output_size));
    EXPECT_THAT(errors, ElementsAre("LZMA data is corrupt"));
}

// Three literals, a match of 9 bytes from 3 back, and a literal.
const bytes sample{1, 2, 3, 1, 2, 3, 1, 2, 3, 1, 2, 3, 4};

TEST(Lzma, AgreesWithLiblzmaAcrossProperties) {
    // Real machine code, then noise, a long run, and a far match.
    bytes data = read_file(rig::built("whole_protected_part.elf"));
    const bytes noise = rig::random_bytes(5000);
    // The noise stands at both ends, so its second copy is a match that reaches back over the
    // machine code and the run. The distance must stay within the dictionary of 1 MiB.
    data.insert(data.begin(), noise.begin(), noise.end());
    data.resize(data.size() + 3000, 'x');
    data.insert(data.end(), noise.begin(), noise.end());

    // liblzma accepts no more than 4 for lc and lp together.
    for (u32 lc = 0; lc <= 4; ++lc) {
        for (u32 lp = 0; lc + lp <= 4; ++lp) {
            for (u32 pb = 0; pb <= 4; ++pb) {
                // Comparing inside EXPECT_TRUE keeps a failure from printing the whole data.
                EXPECT_TRUE(decode(compress(data, lc, lp, pb), data.size()) == data)
                    << "lc " << lc << ", lp " << lp << ", pb " << pb;
                EXPECT_THAT(errors, testing::IsEmpty());
            }
        }
    }
}

TEST(Lzma, AnyOtherLengthThanTheOutputsIsCorrupt) {
    // The sample has 13 bytes: 2 ends among the literals, 11 inside the match, 12 right behind it,
    // and 14 is one too many.
    for (const std::size_t size : {0, 2, 11, 12, 14}) {
        SCOPED_TRACE(size);
        expect_corrupt(compress(sample), size);
    }
}

TEST(Lzma, ADeclaredSizeEndsTheStream) {
    const auto declaring = [](u64 size) {
        bytes stream = compress(sample);
        store(&stream[decoded_size_offset], size);
        return stream;
    };
    EXPECT_EQ(decode(declaring(12), 12), bytes(sample.begin(), sample.begin() + 12));
    // The low half of this size is 3, so a decoder that dropped the high half would stop after
    // three bytes.
    EXPECT_EQ(decode(declaring((1ULL << 32) + 3), 13), sample);
    expect_corrupt(declaring(12), 13);
    // Byte 5 lies inside the match, which covers bytes 3 to 11, so the stream cannot end there.
    expect_corrupt(declaring(5), 5);
    expect_corrupt(declaring(5), 12);
}

TEST(Lzma, EveryCutIsAnUnexpectedEndAndAFailure) {
    const bytes stream = compress(sample);
    for (auto end = stream.begin() + 1; end != stream.end(); ++end) {
        SCOPED_TRACE(end - stream.begin());
        EXPECT_FALSE(decode({stream.begin(), end}, sample.size()));
        ASSERT_FALSE(errors.empty());
        // Further messages may follow, so only the first is compared.
        EXPECT_EQ(errors.front(), "unexpected EOF");
    }
}

TEST(Lzma, MatchesStayInsideTheDictionaryAndTheOutput) {
    const auto with_dictionary = [](const bytes& data, u32 size) {
        bytes stream = compress(data);
        store(&stream[dictionary_size_offset], size);
        return stream;
    };
    // The match goes 3 bytes back, which a dictionary of 3 just allows and one of 2 does not.
    EXPECT_EQ(decode(with_dictionary(sample, 3), sample.size()), sample);
    expect_corrupt(with_dictionary(sample, 2), sample.size());

    // Range-coder bytes that begin with a new match, and with a repeated one.
    for (const u8 first : {0x80, 0xc0}) {
        bytes stream = compress(sample);
        std::fill(stream.begin() + header_size, stream.end(), 0);
        // The range coder's first byte stays 0, and this one is the top of its code. Probabilities
        // start at one half, so 0x80 decodes a first bit of 1, a match, and 0xc0 a second 1, a
        // repeated match. Nothing has been written yet that either could copy.
        stream[header_size + 1] = first;
        expect_corrupt(stream, 100);
    }
}

TEST(Lzma, ImpossiblePropertiesFail) {
    bytes stream = compress(sample);
    // The byte is (pb * 5 + lp) * 9 + lc, at most (4 * 5 + 4) * 9 + 8 = 224.
    stream[0] = 225;
    EXPECT_FALSE(decode(stream, sample.size()));
    EXPECT_THAT(errors, ElementsAre("bad header"));

    stream[0] = 6; // lc = 6 needs more than the heap
    EXPECT_FALSE(decode(stream, sample.size()));
    // Running out of heap is reported by the result alone.
    EXPECT_THAT(errors, testing::IsEmpty());
}

} // namespace
} // namespace orvex
