#include "uefi/services/handle_list.hpp"

#include "uefi/services/firmware.hpp"

namespace orvex {

EFI_STATUS probe_handles(const guid& protocol, u32& bytes) {
    bytes = 0;
    return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &bytes, nullptr);
}

EFI_STATUS handle_list::locate(const guid& protocol, u32 probed_bytes) {
    if (const EFI_STATUS status = buffer_.allocate(probed_bytes); failed(status)) {
        return status;
    }
    u32 bytes = probed_bytes;
    const EFI_STATUS status =
        boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &bytes, buffer_.get());
    count_ = failed(status) ? 0 : bytes / sizeof(uptr);
    return status;
}

} // namespace orvex
