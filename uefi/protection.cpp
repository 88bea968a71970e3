#include "uefi/protection.hpp"

#include "lib/align.hpp"
#include "uefi/log.hpp"
#include "uefi/services/firmware.hpp"

namespace orvex {

EFI_MEMORY_ATTRIBUTE_PROTOCOL* memattr_protocol;

namespace {

EFI_STATUS make_read_only(EFI_MEMORY_ATTRIBUTE_PROTOCOL* memattr, u32 base, u32 length) {
    const EFI_STATUS status = memattr->SetMemoryAttributes(memattr, base, length, EFI_MEMORY_RO);
    if (failed(status)) {
        stub_log(STUB_WARNING "Failed to set EFI_MEMORY_RO attribute\n");
    }
    return status;
}

EFI_STATUS make_executable(EFI_MEMORY_ATTRIBUTE_PROTOCOL* memattr, u32 base, u32 length) {
    const EFI_STATUS status = memattr->ClearMemoryAttributes(memattr, base, length, EFI_MEMORY_XP);
    if (failed(status)) {
        stub_log(STUB_WARNING "Failed to clear EFI_MEMORY_XP attribute\n");
    }
    return status;
}

} // namespace

EFI_STATUS protect_kernel_text(u32 start, u32 size) {
    if (memattr_protocol == nullptr) {
        return EFI_SUCCESS;
    }
    const u32 base = align_down(start, page_size);
    const u32 length = align_up(start + size, page_size) - base;

    // In this order the pages never become writable and executable at once.
    const EFI_STATUS status = make_read_only(memattr_protocol, base, length);
    return failed(status) ? status : make_executable(memattr_protocol, base, length);
}

void remap_image_regions(u32 start, u32 size, u32 code_size) {
    auto* memattr = locate_protocol<EFI_MEMORY_ATTRIBUTE_PROTOCOL>();
    if (memattr == nullptr) {
        return;
    }
    u64 attributes;
    if (failed(memattr->GetMemoryAttributes(memattr, start, size, &attributes))) {
        stub_log(STUB_WARNING "Failed to get the memory attributes\n");
        return;
    }
    if (failed(make_read_only(memattr, start, code_size))) {
        return;
    }
    if ((attributes & EFI_MEMORY_XP) != 0) {
        make_executable(memattr, start, code_size);
    } else if (failed(memattr->SetMemoryAttributes(memattr, start + code_size, size - code_size,
                                                   EFI_MEMORY_XP))) {
        stub_log(STUB_WARNING "Failed to set EFI_MEMORY_XP attribute\n");
    }
}

} // namespace orvex
