// The UEFI configuration table, as a loader that itself ran under UEFI hands it over in the page.
#pragma once

#include "orvex/boot_info_page.hpp"
#include "orvex/guid.hpp"

namespace orvex {

enum class firmware { uefi_64, uefi_32, none };

// Firmware whose tables lie above 4 GiB is out of reach, and counts as none.
firmware firmware_kind(const boot_info_page& page);

u32 firmware_system_table(const boot_info_page& page);

// Stores the table's address and its number of entries. Returns 0 or invalid_argument.
int firmware_config_table(const boot_info_page& page, u32* table, u32* count);

// The address in the first entry with this GUID, or 0.
u32 firmware_find_config_entry(const boot_info_page& page, u32 table, u32 count, guid wanted);

} // namespace orvex
