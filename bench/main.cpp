// orvex-bench [CORPUS]
#include <benchmark/benchmark.h>
#include <cstdio>

#include "bench/figures.hpp"
#include "mkimage/files.hpp"

namespace {

using namespace orvex;

// Real i386 code, from the multilib packages.
std::vector<u8> default_corpus() {
    std::vector<u8> corpus;
    for (const char* library :
         {"libc.so.6", "libstdc++.so.6", "libm.so.6", "libquadmath.so.0", "libgomp.so.1"}) {
        // The libraries are joined in the order listed, so the same files give the same corpus.
        const auto contents = read_file(std::filesystem::path("/usr/lib32") / library);
        corpus.insert(corpus.end(), contents.begin(), contents.end());
    }
    return corpus;
}

} // namespace

int main(int argc, char** argv) try {
    // This takes the benchmark library's own flags out of argv, so that argv[1] is the corpus path
    // afterwards.
    benchmark::Initialize(&argc, argv);
    const std::vector<u8> corpus = argc > 1 ? read_file(argv[1]) : default_corpus();
    // Measured first but printed last, below the benchmark's own table. A wrong decoder output
    // throws here, and the program ends with status 1.
    const double ratio = bench::measure_decoder(corpus);

    std::printf("\ncorpus: %zu bytes\n", corpus.size());
    bench::print_image_figures(corpus);
    std::printf("decoder/liblzma: %.2f\n", ratio);
} catch (const std::exception& error) {
    std::fprintf(stderr, "orvex-bench: %s\n", error.what());
    return 1;
}
