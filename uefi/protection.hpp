// Page protection, on firmware that offers it. Each failure prints a warning.
#pragma once

#include "uefi/abi/memory.hpp"

namespace orvex {

extern EFI_MEMORY_ATTRIBUTE_PROTOCOL* memattr_protocol; // null: the firmware has none

// Makes the pages that the range touches read-only and executable.
EFI_STATUS protect_kernel_text(u32 start, u32 size);

// For a region that begins with code: leaves the code read-only and executable, and the rest not
// executable.
void remap_image_regions(u32 start, u32 size, u32 code_size);

} // namespace orvex
