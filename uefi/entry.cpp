// The UEFI road, from the firmware's call to the kernel's entry.
#include "extract/boot_info.hpp"
#include "extract/layout.hpp"
#include "lib/memory.hpp"
#include "lib/port_io.hpp"
#include "uefi/command_line.hpp"
#include "uefi/exit_boot.hpp"
#include "uefi/graphics/framebuffer.hpp"
#include "uefi/initrd.hpp"
#include "uefi/kernel.hpp"
#include "uefi/log.hpp"
#include "uefi/options/options.hpp"
#include "uefi/pci.hpp"
#include "uefi/protection.hpp"
#include "uefi/random_seed.hpp"
#include "uefi/secure_boot.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/pages.hpp"
#include "uefi/tpm/event_log.hpp"

namespace orvex {
namespace {

constexpr u8 stub_loader_id = 0x21;
constexpr u32 highest_address = 0xffffffff;

EFI_LOADED_IMAGE_PROTOCOL* stub_loaded_image;

void clear_zeroed_data() {
    memset(zeroed_data_start, 0, address_of(zeroed_data_end) - address_of(zeroed_data_start));
    asm volatile("" : : : "memory"); // the compiler does not know that the globals lie in there
}

// A table that fails this cannot be trusted with any call, not even with Exit.
bool adopt_system_table(EFI_SYSTEM_TABLE* system_table) {
    stub_system_table = system_table;
    return system_table->Hdr.Signature == EFI_SYSTEM_TABLE_SIGNATURE;
}

[[noreturn]] void stub_exit(EFI_HANDLE image, EFI_STATUS status) {
    boot_services().Exit(image, status, 0, nullptr);
    halt_forever();
}

// Ends the boot if one of its steps has failed. A step without a message has printed its own.
void require(EFI_HANDLE image, EFI_STATUS status, const char* message = nullptr) {
    if (!failed(status)) {
        return;
    }
    if (message != nullptr) {
        stub_log(message);
    }
    stub_log(STUB_ERROR "efi_stub_entry() failed!\n");
    stub_exit(image, status);
}

EFI_STATUS load_initrd(loader_header& header) {
    const initrd_table_record* initrd = nullptr;
    const EFI_STATUS status = load_initial_ramdisk(stub_loaded_image, header.initrd_address_limit,
                                                   highest_address, &initrd);
    if (initrd != nullptr && initrd->initrd_length != 0) {
        header.initrd_address = initrd->initrd_base;
        header.initrd_size = initrd->initrd_length;
    }
    return status;
}

EFI_STATUS efi_stub_entry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table, boot_info_page& page) {
    active_boot_info = &page;
    if (!adopt_system_table(system_table)) {
        return EFI_INVALID_PARAMETER;
    }
    locate_protocol(memattr_protocol);

    require(image, parse_stub_options(pointer_to<const char>(page.header.command_line_address)),
            STUB_ERROR "Failed to parse options\n");
    if (mem_encrypt_choice > 0) {
        page.header.extended_loader_flags |= extended_loader_flag::memory_encryption;
    }

    u32 kernel_entry = 0;
    require(image, load_kernel(kernel_entry), STUB_ERROR "Failed to decompress kernel\n");
    require(image, load_initrd(page.header));

    if (page.secure_boot_state == secure_boot::not_filled_in) {
        page.secure_boot_state = query_secure_boot_state();
    }
    collect_random_seed();
    copy_tpm_event_log();
    describe_framebuffer(page);
    collect_pci_option_roms(page);

    require(image, exit_boot(image, page), STUB_ERROR "exit_boot() failed!\n");
    enter_kernel(kernel_entry, page);
}

// The page starts as zeros, which is also right for the high halves of its addresses.
EFI_STATUS create_boot_info(boot_info_page*& page) {
    u32 address;
    if (const EFI_STATUS status = alloc_pages_below(sizeof *page, address, highest_address);
        failed(status)) {
        return status;
    }
    page = pointer_to<boot_info_page>(address);
    memset(page, 0, sizeof *page);

    loader_header& header = page->header;
    header.root_readonly = 1;
    header.video_mode_request = vmode_standard;
    header.loader_id = stub_loader_id;
    header.initrd_address_limit = highest_initrd_address;

    u32 line_size;
    const char* const line = build_command_line(*stub_loaded_image, line_size);
    if (line == nullptr) {
        release_pages(sizeof *page, address);
        return EFI_OUT_OF_RESOURCES;
    }
    header.command_line_address = address_of(line);
    return EFI_SUCCESS;
}

} // namespace

// Returns only if the system table is not one. Every other failure leaves through stub_exit.
extern "C" EFI_STATUS pe_image_entry(EFI_HANDLE image, EFI_SYSTEM_TABLE* system_table) {
    clear_zeroed_data();
    if (!adopt_system_table(system_table)) {
        return EFI_INVALID_PARAMETER;
    }
    if (const EFI_STATUS status = handle_protocol(image, stub_loaded_image); failed(status)) {
        stub_log(STUB_ERROR "Failed to get handle for LOADED_IMAGE_PROTOCOL\n");
        stub_exit(image, status);
    }
    boot_info_page* page;
    if (const EFI_STATUS status = create_boot_info(page); failed(status)) {
        stub_exit(image, status);
    }
    return efi_stub_entry(image, system_table, *page);
}

} // namespace orvex
