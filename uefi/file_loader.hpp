// Loading the files that the load options name.
#pragma once

#include "uefi/abi/loaded_image.hpp"

namespace orvex {

// Reads the file behind each `option`, from the device that its name begins with or else from the
// image's own volume, one directly after the other into one block of pages. The block ends below
// the preferred limit if it can. EFI_NOT_READY means that there was no byte to read; after any
// other failure, which prints its reason, nothing is stored and nothing stays allocated.
EFI_STATUS load_files_from_option(const EFI_LOADED_IMAGE_PROTOCOL& image, const char16_t* option,
                                  u32 option_bytes, u32 preferred_limit, u32 hard_limit, u32* base,
                                  u32* size);

} // namespace orvex
