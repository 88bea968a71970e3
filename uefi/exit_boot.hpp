// The end of boot services.
#pragma once

#include "orvex/boot_info_page.hpp"
#include "uefi/abi/base.hpp"

namespace orvex {

// Leaves boot services, and puts the final memory map in the page. It returns a failure only while
// the firmware is still whole. Once ExitBootServices has been called there is no console to report
// on and no way back, so a failure from then on halts.
EFI_STATUS exit_boot(EFI_HANDLE image, boot_info_page& page);

} // namespace orvex
