#include "uefi/kernel.hpp"

#include <algorithm>

#include "extract/decompress.hpp"
#include "extract/layout.hpp"
#include "lib/align.hpp"
#include "orvex/kernel_format.hpp"
#include "uefi/log.hpp"
#include "uefi/protection.hpp"
#include "uefi/services/pages.hpp"

namespace orvex {
namespace {

// The kernel is not randomised.
constexpr u32 first_slot_seed = 0;

void report_decompress_failure(const char* message) {
    stub_log(STUB_WARNING "Decompression failed: %s\n", message);
}

} // namespace

EFI_STATUS load_kernel(u32& entry) {
    const u32 size =
        align_up(std::max(built_in_sizes.kernel_memory_size, built_in_sizes.kernel_output_length),
                 kernel_minimum_alignment);
    u32 block;
    if (const EFI_STATUS status =
            alloc_at_random_slot(size, kernel_preferred_alignment, block, first_slot_seed,
                                 EfiLoaderCode, kernel_link_base, kernel_highest_address);
        failed(status)) {
        return status;
    }

    const u32 entry_offset = decompress_and_load_kernel(pointer_to<u8>(block), kernel_link_base,
                                                        report_decompress_failure);
    if (entry_offset == decompression_failed) {
        release_pages(size, block);
        return EFI_LOAD_ERROR;
    }
    entry = block + entry_offset;
    return protect_kernel_text(block, built_in_sizes.kernel_code_size);
}

void enter_kernel(u32 entry, const boot_info_page& page) {
    asm volatile("jmp *%0" : : "a"(entry), "S"(&page) : "memory");
    __builtin_unreachable();
}

} // namespace orvex
