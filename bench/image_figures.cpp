/*
 * Builds a test kernel around the corpus and prints what its image costs: instructions run per
 * output byte, packing time and memory beside those of xz, and the bytes added to the payload. The
 * first figure comes from booting the image in QEMU, the second from running both packers as child
 * processes. The payload is split into its stream, which xz unpacks to get the same input, and its
 * trailer, whose u32 is the output length.
 */
#include <cstdio>
#include <sstream>

#include "bench/figures.hpp"
#include "extract/layout.hpp"
#include "tests/protected_mode/loader32/start.hpp"
#include "tests/rig/qemu.hpp"

namespace orvex::bench {
namespace {

using namespace rig;

// Under -icount shift=0 the time-stamp counter counts instructions.
u64 instructions_to_kernel(const image& image) {
    qemu vm(loaded_at(0x100000, image) + arguments{"-icount", "shift=0"});
    vm.wait_for_halt();
    const cpu_registers cpu = vm.registers();
    if (cpu.ebx != 0) {
        throw std::runtime_error("the kernel was not entered:\n" + vm.screen());
    }
    // The kernel runs rdtsc just before it halts, so edx:eax still holds the final count; the
    // starting count is taken from the page. Widening edx first keeps its bits: edx 1 and eax 5
    // make 0x100000005.
    return (u64{cpu.edx} << 32 | cpu.eax) - load<u64>(vm.page().kept_block_058);
}

struct cost {
    double seconds = 1e9;
    double peak_kib = 1e9;

    // Keeps the best of several runs.
    void measure(const arguments& command) {
        const path report = scratch_directory() / "report";
        const auto start = std::chrono::steady_clock::now();
        // GNU time's %M is the peak resident size in KiB. It goes to a file of its own, apart from
        // what the command prints.
        must_run(arguments{"/usr/bin/time", "-f", "%M", "-o", report} + command);
        const std::chrono::duration<double> time = std::chrono::steady_clock::now() - start;
        seconds = std::min(seconds, time.count());
        peak_kib = std::min(peak_kib, std::stod(read_text(report)));
    }
};

void print_packing_cost(const test_kernel& kernel, std::span<const u8> payload_stream) {
    const path stream = scratch_file("payload.lzma", payload_stream);
    // xz replaces the .lzma file with its unpacked contents under the same name without the
    // suffix, which is the path formed next.
    must_run({"xz", "--decompress", stream});
    const path payload = path(stream).replace_extension();

    cost tool;
    cost xz;
    for (int turn = 0; turn < 5; ++turn) {
        tool.measure({built("orvex-mkimage"), kernel.file(), "-o", scratch_directory() / "image"});
        // Without --keep the input would be gone after the first turn, and without --force the
        // output of that turn would stop the second.
        xz.measure({"xz", "--format=lzma", "-9", "--keep", "--force", payload});
    }
    std::printf("orvex-mkimage/xz time: %.2f (%.2f s, %.2f s)\n", tool.seconds / xz.seconds,
                tool.seconds, xz.seconds);
    std::printf("orvex-mkimage/xz memory: %.2f (%.0f MiB, %.0f MiB)\n", tool.peak_kib / xz.peak_kib,
                tool.peak_kib / 1024, xz.peak_kib / 1024);
}

} // namespace

void print_image_figures(std::span<const u8> corpus) {
    const test_kernel kernel(
        {.source = ".long entry" + include_bytes(corpus), .before_halt = "rdtsc"});
    image image(kernel.file());
    const auto payload = image.payload();
    const auto output_length = load<u32>(payload.last(payload_trailer_size).data());

    std::printf("instructions per output byte: %.1f\n",
                static_cast<double>(instructions_to_kernel(image)) / output_length);
    print_packing_cost(kernel, payload.first(payload.size() - payload_trailer_size));
    const std::size_t added = image.contents.size() - payload.size();
    std::printf("bytes added to the payload: %zu (%.1f KiB)\n", added,
                static_cast<double>(added) / 1024);
}

} // namespace orvex::bench
