/*
 * Reads the UEFI system table and its configuration table for firmware of either word size.
 * firmware_kind judges the handoff in the page, and its answer picks the 32-bit or 64-bit instance
 * of the templates. A caller first gets the table's address and count from firmware_config_table,
 * then passes both to firmware_find_config_entry.
 */
#include "extract/firmware_handoff.hpp"

#include "lib/number.hpp"
#include "lib/string.hpp"

namespace orvex {
namespace {

// Word is the firmware's own word, u32 or u64.

template <class Word>
struct system_table {
    u8 header[24];
    Word vendor_consoles_and_services[10];
    Word NumberOfTableEntries;
    Word ConfigurationTable;
};
// The header's 24 bytes and ten words come first: 24 + 10 * 4 is 0x40, and 24 + 10 * 8 is 0x68.
static_assert(offsetof(system_table<u32>, NumberOfTableEntries) == 0x40);
static_assert(offsetof(system_table<u64>, NumberOfTableEntries) == 0x68);

template <class Word>
struct configuration_entry {
    guid VendorGuid;
    Word VendorTable;
};
// The array is walked by this size, so padding or a wrong word size would misplace every entry
// after the first.
static_assert(sizeof(configuration_entry<u32>) == 20);
static_assert(sizeof(configuration_entry<u64>) == 24);

template <class Word>
void read_system_table(u32 address, u32& table, u32& count) {
    const auto* system = pointer_to<const system_table<Word>>(address);
    table = system->ConfigurationTable;
    count = system->NumberOfTableEntries;
}

template <class Word>
u32 find_entry(u32 table, u32 count, const guid& wanted) {
    const auto* entry = pointer_to<const configuration_entry<Word>>(table);
    // The result has to fit 32 bits, so an entry with an address above 4 GiB ends the search with
    // 0. For 32-bit firmware that test is always true.
    for (; count != 0 && entry->VendorTable <= UINT32_MAX; --count, ++entry) {
        if (entry->VendorGuid == wanted) {
            return entry->VendorTable;
        }
    }
    return 0;
}

} // namespace

firmware firmware_kind(const boot_info_page& page) {
    const efi_handoff_info& handoff = page.efi_handoff;
    const auto signed_with = [&](const char* signature) {
        // Bounded by the field's size, as the signature there need not end in a zero.
        return strncmp(handoff.handoff_signature, signature, sizeof handoff.handoff_signature) == 0;
    };
    // Checked before the signature: a nonzero high half means an address that a 32-bit pointer
    // cannot hold.
    if (handoff.handoff_system_table_high != 0 || handoff.handoff_map_high != 0) {
        return firmware::none;
    }
    if (signed_with("EL64")) {
        return firmware::uefi_64;
    }
    return signed_with("EL32") ? firmware::uefi_32 : firmware::none;
}

u32 firmware_system_table(const boot_info_page& page) {
    return page.efi_handoff.handoff_system_table;
}

int firmware_config_table(const boot_info_page& page, u32* table, u32* count) {
    const u32 system = firmware_system_table(page);
    const firmware kind = firmware_kind(page);
    // On failure neither output is written.
    if (table == nullptr || count == nullptr || system == 0 || kind == firmware::none) {
        return invalid_argument;
    }
    if (kind == firmware::uefi_64) {
        read_system_table<u64>(system, *table, *count);
    } else {
        read_system_table<u32>(system, *table, *count);
    }
    return 0;
}

u32 firmware_find_config_entry(const boot_info_page& page, u32 table, u32 count, guid wanted) {
    switch (firmware_kind(page)) {
    case firmware::uefi_64:
        return find_entry<u64>(table, count, wanted);
    case firmware::uefi_32:
        return find_entry<u32>(table, count, wanted);
    case firmware::none:
        break;
    }
    return 0;
}

} // namespace orvex
