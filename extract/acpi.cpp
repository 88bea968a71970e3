/*
 * Looks for the ACPI root pointer and stops at the first source that yields a nonzero address,
 * with 0 meaning "not found" at each step. An address in the page or in the firmware's table is
 * taken as given, while the BIOS scan accepts only a structure whose signature and checksums
 * match. The page is reached through active_boot_info, which must be set beforehand.
 */
#include "extract/acpi.hpp"

#include <numeric>

#include "extract/boot_info.hpp"
#include "extract/fatal_error.hpp"
#include "extract/firmware_handoff.hpp"
#include "lib/string.hpp"

namespace orvex {
namespace {

constexpr guid EFI_ACPI_20_TABLE_GUID{
    0x8868e871, 0xe4f1, 0x11d3, {0xbc, 0x22, 0x00, 0x80, 0xc7, 0x3c, 0x88, 0x81}};
constexpr guid ACPI_TABLE_GUID{
    0xeb9d2d30, 0x2d88, 0x11d3, {0x9a, 0x16, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};

namespace rsdp {
constexpr u32 alignment = 16;
constexpr u32 signature_length = 8;
constexpr u32 revision_offset = 15;
constexpr u32 acpi_1_length = 20;
constexpr u32 acpi_2_length = 36;
} // namespace rsdp

namespace bios {
constexpr u32 data_segment = 0x40;
constexpr u32 extended_data_segment_word = 0x40e;
constexpr u32 extended_data_scan_length = 0x400;
constexpr u32 rom_start = 0xe0000;
constexpr u32 rom_length = 0x20000;
} // namespace bios

u32 ask_firmware(const boot_info_page& page) {
    if (firmware_kind(page) == firmware::none) {
        return 0;
    }
    // Having no firmware leaves the BIOS scan to be tried, but a firmware signature without a
    // usable table halts.
    if (firmware_system_table(page) == 0) {
        fatal_error("EFI support advertised, but unable to locate system table.");
    }
    u32 table = 0;
    u32 count = 0;
    if (firmware_config_table(page, &table, &count) != 0 || table == 0) {
        fatal_error("EFI config table not found.");
    }
    // The ACPI 2.0 entry is preferred, because its structure can also give the 64-bit XSDT
    // address.
    const u32 found = firmware_find_config_entry(page, table, count, EFI_ACPI_20_TABLE_GUID);
    return found != 0 ? found : firmware_find_config_entry(page, table, count, ACPI_TABLE_GUID);
}

bool sums_to_zero(const u8* bytes, u32 length) {
    // The u8 start value makes the sum wrap at 256, so 0xff and 0x01 add up to 0.
    return std::accumulate(bytes, bytes + length, u8{0}) == 0;
}

bool is_rsdp(u32 address) {
    const auto* bytes = pointer_to<const u8>(address);
    // The first 20 bytes have their own checksum. From revision 2 on, the structure is 36 bytes
    // long and the whole must sum to zero as well.
    return strncmp(pointer_to<const char>(address), "RSD PTR ", rsdp::signature_length) == 0 &&
           sums_to_zero(bytes, rsdp::acpi_1_length) &&
           (bytes[rsdp::revision_offset] <= 1 || sums_to_zero(bytes, rsdp::acpi_2_length));
}

u32 scan(u32 start, u32 length) {
    for (u32 address = start; address < start + length; address += rsdp::alignment) {
        if (is_rsdp(address)) {
            return address;
        }
    }
    return 0;
}

u32 scan_bios_areas() {
    // The word is a real-mode segment: 0x9fc0 puts the area at 0x9fc00, of which the first KiB is
    // scanned. Values up to 0x40 are not taken as an extended area.
    const u32 segment = *pointer_to<const u16>(bios::extended_data_segment_word);
    const u32 found =
        segment > bios::data_segment ? scan(segment * 16, bios::extended_data_scan_length) : 0;
    return found != 0 ? found : scan(bios::rom_start, bios::rom_length);
}

} // namespace

u64 find_acpi_rsdp() {
    const boot_info_page& page = *active_boot_info;
    if (page.rsdp_physical_address != 0) {
        return page.rsdp_physical_address;
    }
    const u32 found = ask_firmware(page);
    return found != 0 ? found : scan_bios_areas();
}

} // namespace orvex
