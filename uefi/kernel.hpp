// The kernel's place in firmware memory, and the jump to it.
#pragma once

#include "orvex/boot_info_page.hpp"
#include "uefi/abi/base.hpp"

namespace orvex {

// Allocates a block, decodes the kernel into it, protects its code and stores its entry address.
EFI_STATUS load_kernel(u32& entry);

// Everything but EAX and ESI stays as the firmware left it.
[[noreturn]] void enter_kernel(u32 entry, const boot_info_page& page);

} // namespace orvex
