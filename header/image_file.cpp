#include "header/image_file.hpp"

#include <algorithm>
#include <zlib.h>

#include "header/loader_values.hpp"
#include "header/pe_header.hpp"
#include "lib/unaligned.hpp"

namespace orvex {
namespace {

// Between the two headers. It covers the offset of boot_info_sentinel, so a loader that copies the
// whole sector into its page gives itself away.
constexpr u8 filler = 0xff;

void write_setup_area(u8* area, const boot_code& code, const image_layout& layout,
                      const kernel_sizes& sizes, std::string_view version_text) {
    std::ranges::copy(code.setup.bytes, area);
    store(area, make_pe_headers(code.protected_part, layout));
    std::fill(area + sizeof(pe_headers), area + loader_header_offset, filler);
    store(area + loader_header_offset, make_loader_header(code, layout, sizes.kernel_memory_size));

    auto* const text = reinterpret_cast<char*>(area + code.setup.version_text);
    text[version_text.copy(text, version_text_length)] = '\0';
}

void write_protected_part(u8* part, const protected_code& code, const image_layout& layout,
                          const kernel_sizes& sizes, std::span<const u8> payload_stream) {
    std::ranges::copy(code.startup, part);
    std::ranges::copy(payload_stream, part + payload_offset);
    std::ranges::copy(code.continuation, part + layout.continuation);
    std::ranges::copy(code.text, part + layout.text);
    std::ranges::copy(code.data, part + layout.data);

    store<u32>(part + code.startup_memory_size, layout.memory_size);
    store<u32>(part + code.startup_file_dwords, layout.file_size / sizeof(u32));
    store<u32>(part + code.startup_end_to_continuation, layout.continuation - layout.memory_size);
    store(part + layout.text + code.built_in_sizes, sizes);
}

// Without the final inversion, so that the CRC-32 of an intact file is all ones.
void write_crc_trailer(std::span<u8> image) {
    const auto image_crc_trailer = image.last<sizeof(u32)>();
    store<u32>(image_crc_trailer.data(),
               ~crc32_z(0, image.data(), image.size() - image_crc_trailer.size()));
}

} // namespace

std::vector<u8> assemble_image(const boot_code& code, std::span<const u8> payload_stream,
                               const kernel_sizes& sizes, std::string_view version_text) {
    const image_layout layout(code.protected_part, payload_stream.size());
    std::vector<u8> image(setup_area_size + layout.file_size);
    write_setup_area(image.data(), code, layout, sizes, version_text);
    write_protected_part(image.data() + setup_area_size, code.protected_part, layout, sizes,
                         payload_stream);
    write_crc_trailer(image);
    return image;
}

} // namespace orvex
