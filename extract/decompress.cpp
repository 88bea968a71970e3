/*
 * Turns the image's payload into a relocated kernel inside one output buffer. Decoding needs the
 * heap, which is set up only if nobody has done so. Relocation comes after the segments have
 * moved, because it patches words at their final places.
 */
#include "extract/decompress.hpp"

#include "extract/elf_loader.hpp"
#include "extract/heap.hpp"
#include "extract/layout.hpp"

namespace orvex {
namespace {

std::span<const u8> payload_stream() {
    // The start is found by counting back from the end symbol by the part's size.
    const uptr part_start = address_of(protected_part_end) - built_in_sizes.protected_part_size;
    return {pointer_to<const u8>(part_start + payload_offset),
            built_in_sizes.payload_stream_length - payload_trailer_size};
}

} // namespace

u32 decompress_and_load_kernel(u8* output, u32 link_base, error_callback error) {
    if (heap_base == 0) {
        heap_set_up();
    }
    const std::span decoded(output, built_in_sizes.kernel_output_length);
    if (!lzma_decode(payload_stream(), decoded, error)) {
        return decompression_failed;
    }
    const u32 entry_offset = load_kernel_segments(output, link_base);
    relocate_kernel(decoded, address_of(output) - link_base, built_in_sizes.relocation_upper_bound);
    return entry_offset;
}

} // namespace orvex
