// The handles that carry a protocol. The firmware is asked twice: for their size, then for them.
#pragma once

#include "uefi/services/pool.hpp"

namespace orvex {

// EFI_BUFFER_TOO_SMALL means that there are some.
EFI_STATUS probe_handles(const guid& protocol, u32& bytes);

// Empty until locate has succeeded.
class handle_list {
public:
    EFI_STATUS locate(const guid& protocol, u32 probed_bytes);

    // Tells the two failures of locate apart.
    bool has_buffer() const { return buffer_.get() != nullptr; }

    const EFI_HANDLE* begin() const { return buffer_.get(); }
    const EFI_HANDLE* end() const { return begin() + count_; }

private:
    pool_block<EFI_HANDLE> buffer_;
    u32 count_ = 0;
};

} // namespace orvex
