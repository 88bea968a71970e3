/*
 * Compresses the corpus once, then decodes that one stream in alternation with lzma_decode and
 * with liblzma, timing each pass and checking its output against the corpus. Every turn gives a
 * pair of times and their ratio, collected in vectors that the benchmark's loop body captures by
 * reference. The benchmark library drives the loop and prints the times, while the caller gets the
 * median of the ratios.
 */
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <lzma.h>
#include <stdexcept>

#include "bench/figures.hpp"
#include "extract/heap.hpp"
#include "extract/layout.hpp"
#include "extract/lzma.hpp"
#include "mkimage/compress.hpp"

namespace orvex::bench {
namespace {

constexpr int turns = 31;

bool decode_with_ours(std::span<const u8> stream, std::span<u8> output) {
    return lzma_decode(stream, output, [](const char*) {});
}

bool decode_with_liblzma(std::span<const u8> stream, std::span<u8> output) {
    // Kept between turns, so that liblzma is not charged for faulting its dictionary in.
    static lzma_stream decoder = LZMA_STREAM_INIT;
    if (lzma_alone_decoder(&decoder, UINT64_MAX) != LZMA_OK) {
        return false;
    }
    decoder.next_in = stream.data();
    decoder.avail_in = stream.size();
    decoder.next_out = output.data();
    decoder.avail_out = output.size();
    // One call is enough, since it has the whole input and room for the whole output. Stopping
    // short of the stream's end counts as failure.
    return lzma_code(&decoder, LZMA_FINISH) == LZMA_STREAM_END;
}

double seconds_to_decode(auto decode, std::span<const u8> stream, std::span<const u8> expected) {
    // The filler makes bytes that a decoder leaves unwritten show up in the comparison, and
    // writing it touches the output's pages before the clock starts.
    std::vector<u8> output(expected.size(), 0xa5);
    const auto start = std::chrono::steady_clock::now();
    const bool decoded = decode(stream, output);
    const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
    if (!decoded || !std::ranges::equal(output, expected)) {
        throw std::runtime_error("a decoder's output is wrong");
    }
    return time.count();
}

// Takes a copy, so the sort leaves the caller's order alone. Of 31 values it picks index 15, with
// 15 on either side; an empty vector makes at() throw.
double median(std::vector<double> values) {
    std::ranges::sort(values);
    return values.at(values.size() / 2);
}

} // namespace

double measure_decoder(std::span<const u8> corpus) {
    std::vector<u8> stream = compress_payload(corpus);
    // The trailer carries the output's length and is no part of the LZMA stream.
    stream.resize(stream.size() - payload_trailer_size);
    heap_set_up();

    // In turns, so that whatever else the machine does slows both alike.
    std::vector<double> ours;
    std::vector<double> theirs;
    std::vector<double> ratios;
    const auto take_turns = [&](benchmark::State& state) {
        for (auto _ : state) {
            ours.push_back(seconds_to_decode(decode_with_ours, stream, corpus));
            theirs.push_back(seconds_to_decode(decode_with_liblzma, stream, corpus));
            ratios.push_back(ours.back() / theirs.back());
            state.SetIterationTime(ours.back());
        }
        state.counters["decoder_ms"] = 1000 * median(ours);
        state.counters["liblzma_ms"] = 1000 * median(theirs);
    };
    benchmark::RegisterBenchmark("decode", take_turns)
        ->Iterations(turns)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    return median(ratios);
}

} // namespace orvex::bench
