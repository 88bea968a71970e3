// The extraction as the 16-bit and 32-bit roads run it: from the moved copy to the kernel's entry.
#include "extract/acpi.hpp"
#include "extract/boot_info.hpp"
#include "extract/console.hpp"
#include "extract/decompress.hpp"
#include "extract/fatal_error.hpp"
#include "extract/heap.hpp"
#include "lib/port_io.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {
namespace {

// The heap lies near the top of the extraction area, so this bounds the whole area.
constexpr u32 highest_heap_address = 0x37ffffff;

void update_loader_flags(loader_header& header) {
    header.loader_flags &= ~loader_flag::cleared_by_extraction;

    // The results are positions on the line, so the later word wins.
    const i32 on = find_option_word("mem_encrypt=on");
    const i32 off = find_option_word("mem_encrypt=off");
    if (on > off) {
        header.extended_loader_flags |= extended_loader_flag::memory_encryption;
    }
}

void check_destination(const u8* output) {
    if (address_of(output) % kernel_minimum_alignment != 0) {
        fatal_error("Destination physical address inappropriately aligned");
    }
    if (heap_base > highest_heap_address) {
        fatal_error("Destination address too large");
    }
}

u8* extract_kernel(u8* output) {
    const u32 entry_offset = decompress_and_load_kernel(output, kernel_link_base, fatal_error);
    if (entry_offset == decompression_failed) {
        fatal_error("Failed to decompress kernel");
    }
    return output + entry_offset;
}

} // namespace

// Called by pm_relocated_continue, which jumps to the result.
extern "C" u8* extraction_main(boot_info_page* page, u8* output) {
    active_boot_info = page;
    update_loader_flags(page->header);
    sanitise_boot_info(*page);

    console_set_up(page->video);
    install_port_io_table();
    page->rsdp_physical_address = find_acpi_rsdp();

    heap_set_up();
    check_destination(output);
    return extract_kernel(output);
}

} // namespace orvex
