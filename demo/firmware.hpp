// Finding what the UEFI stub left in the firmware's configuration table.
#pragma once

#include <orvex/boot_info_page.hpp>
#include <orvex/firmware_tables.hpp>

namespace demo {

using namespace orvex;

struct configuration_entry {
    guid vendor;
    const void* table;
};

// The EFI_SYSTEM_TABLE of 32-bit firmware.
struct system_table {
    u8 header_consoles_and_services[0x40];
    u32 entry_count;
    const configuration_entry* entries;
};

inline bool came_from_uefi(const boot_info_page& page) {
    const char* signature = page.efi_handoff.handoff_signature;
    return signature[0] == 'E' && signature[1] == 'L' && signature[2] == '3' && signature[3] == '2';
}

// Null if there is no such table.
template <class Table>
const Table* find_table(const boot_info_page& page, const guid& vendor) {
    const auto& system = *pointer_to<const system_table>(page.efi_handoff.handoff_system_table);
    for (u32 i = 0; i < system.entry_count; ++i) {
        if (system.entries[i].vendor == vendor) {
            return static_cast<const Table*>(system.entries[i].table);
        }
    }
    return nullptr;
}

} // namespace demo
