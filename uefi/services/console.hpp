// The firmware's console.
#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

struct EFI_INPUT_KEY;

// Firmware without a console shows nothing, and its errors are ignored.
void con_out_write_utf16(const char16_t* text);

// EFI_SUCCESS with a key, EFI_TIMEOUT, or the status of the service that failed.
EFI_STATUS wait_key_or_timeout(u32 microseconds, EFI_INPUT_KEY& key);

} // namespace orvex
