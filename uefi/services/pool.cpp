#include "uefi/services/pool.hpp"

#include "uefi/services/firmware.hpp"

namespace orvex {

EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, u32 bytes, void*& block) {
    const EFI_STATUS status = boot_services().AllocatePool(type, bytes, &block);
    if (failed(status)) {
        block = nullptr;
    }
    return status;
}

void free_pool(const void* block) {
    if (block != nullptr) {
        boot_services().FreePool(block);
    }
}

} // namespace orvex
