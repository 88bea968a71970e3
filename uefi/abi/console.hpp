#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

// Only a tag on the handles that the console is shown on: it has no interface.
inline constexpr guid EFI_CONSOLE_OUT_DEVICE_GUID = {
    0xd3b36f2c, 0xd551, 0x11d4, {0x9a, 0x46, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d}};

struct EFI_INPUT_KEY {
    u16 ScanCode;
    char16_t UnicodeChar;
};

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
    unused_slot Reset;
    EFI_STATUS (*ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY*);
    EFI_EVENT WaitForKey;
};
static_assert(offsetof(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, WaitForKey) == 0x08);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
    unused_slot Reset;
    EFI_STATUS (*OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const char16_t*);
};

} // namespace orvex
