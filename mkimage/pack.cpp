#include "mkimage/pack.hpp"

#include <algorithm>

#include "header/image_file.hpp"
#include "lib/align.hpp"
#include "mkimage/compress.hpp"
#include "mkimage/embedded_boot_code.hpp"
#include "mkimage/payload.hpp"

namespace orvex {
namespace {

// The startup moves the protected-mode part to the top of this much memory, and the decoder writes
// upwards from its bottom. With the writer's whole lead below the part, the writer never reaches
// the reader. That room is at least a page, so the move never lands on the running startup either.
u32 required_memory_size(const kernel& kernel, u32 protected_part_size, u32 writer_lead) {
    const u64 for_extraction = u64{writer_lead} + protected_part_size;
    const u64 size = align_up(std::max<u64>(kernel.footprint, for_extraction), page_size);
    check_fits_uefi_window(size);
    return size;
}

} // namespace

packed_image pack(std::span<const u8> kernel_file, relocations_are relocations,
                  std::string_view version_text) {
    const kernel kernel = read_kernel(kernel_file, relocations);
    const std::vector<u8> payload = lay_out_payload(kernel);
    const std::vector<u8> stream = compress_payload(payload);

    const boot_code code = embedded_boot_code();
    const u32 part_size = image_layout(code.protected_part, stream.size()).memory_size;
    const kernel_sizes sizes{
        .kernel_memory_size = required_memory_size(kernel, part_size, measure_writer_lead(stream)),
        .kernel_code_size = kernel.code_size,
        .payload_stream_length = static_cast<u32>(stream.size()),
        .kernel_output_length = static_cast<u32>(payload.size()),
        .relocation_upper_bound = kernel.contents_end,
        .protected_part_size = part_size,
    };
    return {assemble_image(code, stream, sizes, version_text), sizes,
            static_cast<u32>(kernel.relocation_list.size())};
}

} // namespace orvex
