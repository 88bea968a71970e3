// Any bytes as an LZMA stream, with liblzma as the oracle.
#include <lzma.h>
#include <vector>

#include "extract/heap.hpp"
#include "extract/lzma.hpp"
#include "lib/unaligned.hpp"
#include "tests/fuzz/require.hpp"

namespace orvex::fuzz {
namespace {

constexpr u32 largest_output = 0x4000;
constexpr u64 oracle_memory_limit = 80 << 20;

struct result {
    bool accepted;
    std::vector<u8> output; // of a refused stream, what came before the fault
};

result ask_liblzma(std::span<const u8> stream) {
    static lzma_stream decoder = LZMA_STREAM_INIT;
    std::vector<u8> output(largest_output);
    require(lzma_alone_decoder(&decoder, oracle_memory_limit) == LZMA_OK, "liblzma starts");
    decoder.next_in = stream.data();
    decoder.avail_in = stream.size();
    decoder.next_out = output.data();
    decoder.avail_out = output.size();
    const bool accepted = lzma_code(&decoder, LZMA_FINISH) == LZMA_STREAM_END;
    output.resize(decoder.total_out);
    return {accepted, output};
}

u32 error_count;

result decode(std::span<const u8> stream, std::size_t size) {
    std::vector<u8> output(size);
    error_count = 0;
    heap_set_up();
    const bool accepted = lzma_decode(stream, output, [](const char*) { ++error_count; });
    require(!accepted || error_count == 0, "a stream with an error is refused");
    return {accepted, output};
}

void check(std::span<const u8> stream) {
    const result theirs = ask_liblzma(stream);
    const result ours = decode(stream, theirs.output.size());
    if (ours.accepted && theirs.accepted) {
        require(ours.output == theirs.output, "both decoders give the same bytes");
    }
    // liblzma rounds a small dictionary up, and so lets a few more distances pass.
    if (theirs.accepted && load<u32>(&stream[1]) >= largest_output) {
        require(ours.accepted, "a sound stream is accepted");
    }
    if (ours.accepted && !theirs.output.empty()) {
        require(!decode(stream, theirs.output.size() - 1).accepted, "only one length fits");
    }
    // Streams that liblzma gives up on early still have to be safe.
    decode(stream, largest_output);
}

} // namespace
} // namespace orvex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const orvex::u8* data, std::size_t size) {
    if (size != 0) {
        orvex::fuzz::check({data, size});
    }
    return 0;
}
