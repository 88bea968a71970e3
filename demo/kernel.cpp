// A kernel to start your own from. It tells what it was handed, and ends the virtual machine.
#include <orvex/boot_info_page.hpp>
#include <orvex/extra_data_record.hpp>
#include <orvex/pci_rom_record.hpp>

#include "firmware.hpp"
#include "serial.hpp"

// Only the address of this symbol is used. Declared as an array, its name yields that address
// without reading memory.
extern "C" const char kernel_start[]; // from kernel.ld

namespace demo {
namespace {

// The distance from the kernel's physical addresses to the virtual ones it is linked at.
constexpr u32 virtual_offset = 0xc0000000;

// QEMU's isa-debug-exit device ends the machine when this port is written.
constexpr u16 exit_port = 0xf4;

const char* name_of(memory_kind kind) {
    // Pointers in data: like every address in the kernel, right only because it was relocated.
    static const char* const names[] = {
        "unknown",  "usable",   "reserved", "ACPI data",
        "ACPI NVS", "unusable", "unknown",  "persistent",
    };
    const auto index = static_cast<u32>(kind);
    // Kinds past the table's eight names read as "unknown": 8 falls back to index 0.
    return names[index < sizeof names / sizeof *names ? index : 0];
}

// Ends are printed inclusive: base 0x100000 with length 0x1000 shows 0x0000100000 - 0x0000100fff.
// Ten hex digits cover addresses below 1 TiB.
void report_ranges(const memory_map_entry* range, u32 count) {
    for (; count != 0; --count, ++range) {
        print("  ", hex{range->range_base, 10}, " - ",
              hex{range->range_base + range->range_length - 1, 10}, " ", name_of(range->range_type),
              "\n");
    }
}

// Calls visit for each extra_data_record of one kind.
void for_each_record(const boot_info_page& page, extra_data_kind kind, auto visit) {
    // The records form a linked list of addresses, ended by 0, so an empty list visits nothing.
    for (u32 address = page.header.extra_data_list; address != 0;) {
        const auto& record = *pointer_to<const extra_data_record>(address);
        if (record.record_type == kind) {
            visit(record);
        }
        address = record.next_record;
    }
}

void report_memory_map(const boot_info_page& page) {
    print("memory map:\n");
    report_ranges(page.memory_map, page.memory_map_count);
    // Ranges that are not in the page's own table come in such records, each holding an array of
    // entries. The record's length is in bytes, hence the division.
    for_each_record(page, extra_data_kind::memory_map_extension, [](const auto& record) {
        report_ranges(reinterpret_cast<const memory_map_entry*>(record.record_data()),
                      record.record_length / sizeof(memory_map_entry));
    });
}

void report_loader_input(const loader_header& header) {
    const u32 line = header.command_line_address;
    // Address 0 means that there is no command line, and is not followed.
    print("command line: ", line != 0 ? pointer_to<const char>(line) : "", "\n");
    if (header.initrd_size != 0) {
        print("initrd:       ", header.initrd_size, " bytes at ", hex{header.initrd_address}, "\n");
    } else {
        print("initrd:       none\n");
    }
}

// A frame buffer is preferred to a text screen, and zero dimensions rule either out. The casts to
// u32 select the decimal form of put, because narrower integers convert equally well to char and
// to u32.
void report_video(const video_mode_info& video) {
    if (video.fb_width != 0) {
        print("video:        frame buffer ", u32{video.fb_width}, "x", u32{video.fb_height}, "x",
              u32{video.fb_depth}, " at ", hex{video.fb_base}, "\n");
    } else if (video.text_columns != 0) {
        print("video:        text ", u32{video.text_columns}, "x", u32{video.text_rows}, "\n");
    } else {
        print("video:        none\n");
    }
}

void report_firmware(const boot_info_page& page) {
    static const char* const states[] = {"not filled in", "unknown", "disabled", "enabled"};
    // The remainder keeps the index within the four names whatever the byte holds: 5 reads as
    // "unknown".
    print("Secure Boot:  ", states[static_cast<u8>(page.secure_boot_state) % 4], "\n");

    print("firmware tables:\n");
    if (auto* map = find_table<memory_map_buffer>(page, ORVEX_EFI_MEMORY_MAP_TABLE_GUID)) {
        // Divided by the size that the table states, since UEFI firmware may use descriptors
        // longer than the structure known at build time.
        print("  memory map    ", map->map_bytes / map->descriptor_size, " descriptors\n");
    }
    if (auto* initrd = find_table<initrd_table_record>(page, ORVEX_EFI_INITRD_MEDIA_GUID)) {
        print("  initrd        ", initrd->initrd_length, " bytes\n");
    }
    if (auto* seed = find_table<random_seed_table>(page, ORVEX_EFI_SEED_TABLE_GUID)) {
        print("  random seed   ", seed->seed_length, " bytes\n"); // the bytes are a secret
    }
    if (auto* log = find_table<tpm_event_log_table>(page, ORVEX_EFI_EVENT_LOG_TABLE_GUID)) {
        print("  TPM event log ", log->log_bytes, " bytes\n");
    }
    for_each_record(page, extra_data_kind::pci_rom, [](const extra_data_record& record) {
        // The record type checked by for_each_record is what makes this cast valid.
        const auto& rom = reinterpret_cast<const pci_rom_record&>(record);
        print("option ROM:   ", static_cast<u32>(rom.rom_size), " bytes for ", hex{rom.vendor, 4},
              ":", hex{rom.devid, 4}, "\n");
    });
}

} // namespace

extern "C" void kernel_main(const boot_info_page* page) {
    print("Orvex demo kernel\n");
    // Relocation has already adjusted the symbol's address, so this shows where the kernel really
    // is: 0xc2000000 prints as 0x02000000.
    print("loaded at:    ", hex{address_of(kernel_start) - virtual_offset}, "\n");
    report_loader_input(page->header);
    report_video(page->video);
    print("ACPI pointer: ", hex{page->rsdp_physical_address}, "\n");
    // report_firmware follows the system table's address in the page, which means something only
    // under this signature.
    if (came_from_uefi(*page)) {
        report_firmware(*page);
    }
    report_memory_map(*page);
    // This has to come last, as nothing runs after it under QEMU with that device. The exit status
    // is the value doubled plus one, here 33.
    write_port(exit_port, 0x10);
}

} // namespace demo
