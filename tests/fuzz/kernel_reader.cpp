// Any bytes as a kernel's file. What the tool accepts, the boot code must load intact.
#include <algorithm>

#include "extract/elf_loader.hpp"
#include "extract/fatal_error.hpp"
#include "extract/heap.hpp"
#include "mkimage/payload.hpp"
#include "mkimage/refusal.hpp"
#include "orvex/kernel_format.hpp"
#include "tests/fuzz/require.hpp"

// Replaces the loader's fatal exit with an abort, so a payload that the loader rejects counts as a
// finding.
void orvex::fatal_error(const char* message) {
    std::fprintf(stderr, "the boot code refuses a kernel that the tool accepts: %s\n", message);
    std::abort();
}

namespace orvex::fuzz {
namespace {

// A kernel whose contents end above 1 MiB is still parsed, but not laid out and loaded, which
// limits the memory and time spent on one input.
constexpr u32 largest_kernel_to_load = 1 << 20;

// Loads in place: output holds the payload first and the loaded kernel afterwards, so the segments
// are compared with the contents kept in kernel.
void check_loading(const kernel& kernel) {
    std::vector<u8> output = lay_out_payload(kernel);
    heap_set_up();
    require(load_kernel_segments(output.data(), kernel_link_base) == kernel.entry,
            "the entry point survives");
    for (const kernel_segment& segment : kernel.segments) {
        require(segment.contents.empty() ||
                    std::equal(segment.contents.begin(), segment.contents.end(),
                               output.begin() + segment.offset),
                "each segment arrives intact");
    }
    // Comes last because it rewrites words inside the segments, which would then differ from their
    // contents.
    relocate_kernel(output, kernel_preferred_alignment, kernel.contents_end);
}

void check(std::span<const u8> file) try {
    // With optional relocations, inputs that carry none reach the loader too.
    const kernel kernel = read_kernel(file, relocations_are::optional);
    if (kernel.contents_end <= largest_kernel_to_load) {
        check_loading(kernel);
    }
} catch (const refusal& reason) {
    require(std::string_view(reason.what()).find('\n') == std::string_view::npos,
            "a refusal is one line");
}

} // namespace
} // namespace orvex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const orvex::u8* data, std::size_t size) {
    orvex::fuzz::check({data, size});
    return 0;
}
