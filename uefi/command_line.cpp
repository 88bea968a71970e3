#include "uefi/command_line.hpp"

#include "lib/format.hpp"
#include "lib/memory.hpp"
#include "lib/string.hpp"
#include "orvex/loader_header.hpp"
#include "uefi/options/load_options.hpp"
#include "uefi/options/options.hpp"
#include "uefi/services/pool.hpp"
#include "uefi/tpm/measurement.hpp"

namespace orvex {

char* build_command_line(const EFI_LOADED_IMAGE_PROTOCOL& image, u32& block_size) {
    std::span<const u8> options = load_options_of(image);
    if (!options.empty()) {
        tpm_measure_buffer(address_of(options.data()), options.size(), measured::load_options);
    }
    unwrap_load_option(options);

    const u32 length = command_line_length(options);
    pool_block<char> line;
    if (failed(line.allocate(length + 1))) {
        return nullptr;
    }
    block_size = length + 1;
    snprintf(line.get(), block_size, "%.*ls", length, options.data());
    return line.release();
}

EFI_STATUS parse_stub_options(const char* line) {
    if (line == nullptr) {
        return EFI_SUCCESS;
    }
    const u32 length = strnlen(line, longest_command_line);
    pool_block<char> copy;
    if (const EFI_STATUS status = copy.allocate(length + 1); failed(status)) {
        return status;
    }
    memcpy(copy.get(), line, length);
    copy.get()[length] = '\0';
    apply_stub_options(copy.get());
    return EFI_SUCCESS;
}

} // namespace orvex
