// The initial RAM disk: from the loader through Load File 2, or else from "initrd=" files.
#pragma once

#include "orvex/firmware_tables.hpp"
#include "uefi/abi/loaded_image.hpp"

namespace orvex {

// Loads it, installs its record as a configuration table and stores that record's address. Having
// no initrd is a success that stores nothing. A failure prints its status.
EFI_STATUS load_initial_ramdisk(const EFI_LOADED_IMAGE_PROTOCOL* image, u32 preferred_limit,
                                u32 hard_limit, const initrd_table_record** record);

} // namespace orvex
