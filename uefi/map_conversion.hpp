// From the firmware's memory descriptors to the kernel's memory_map_entry records.
#pragma once

#include "orvex/boot_info_page.hpp"
#include "orvex/extra_data_record.hpp"
#include "uefi/abi/base.hpp"

namespace orvex {

// Room for the records that do not fit in the page.
struct memory_map_extension {
    extra_data_record* record = nullptr;
    u32 capacity = 0; // in records
};

// Converts the map that the page's efi_handoff_info names, and links the extension if it was
// needed. Calls no firmware. The one failure is EFI_BUFFER_TOO_SMALL.
EFI_STATUS convert_memory_map(boot_info_page& page, const memory_map_extension& extension);

} // namespace orvex
