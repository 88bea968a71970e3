// The kernel's command line, from the image's load options.
#pragma once

#include <span>

#include "uefi/abi/loaded_image.hpp"

namespace orvex {

// As the firmware gave them. A null buffer is empty, whatever size it claims.
inline std::span<const u8> load_options_of(const EFI_LOADED_IMAGE_PROTOCOL& image) {
    return {image.LoadOptions, image.LoadOptions != nullptr ? image.LoadOptionsSize : 0};
}

// Measures the load options, and turns them into UTF-8 in a pool block that is the kernel's. Null
// if there is no memory for it.
char* build_command_line(const EFI_LOADED_IMAGE_PROTOCOL& image, u32& block_size);

// Sets the globals of options/options.hpp from a line, which may be null, and leaves it as it is.
EFI_STATUS parse_stub_options(const char* line);

} // namespace orvex
