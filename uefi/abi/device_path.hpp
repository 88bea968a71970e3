// Device paths, and the load options that hold them. Both may lie at any address.
#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

constexpr u8 MEDIA_DEVICE_PATH = 0x04;
constexpr u8 MEDIA_VENDOR_DP = 0x03;
constexpr u8 MEDIA_FILEPATH_DP = 0x04;

constexpr u8 END_DEVICE_PATH_TYPE = 0x7f;
constexpr u8 END_ENTIRE_DEVICE_PATH_SUBTYPE = 0xff;

// The head of one node. A path is the address of its first.
struct [[gnu::packed]] EFI_DEVICE_PATH_PROTOCOL {
    u8 Type;
    u8 SubType;
    u16 Length; // with this head
};
static_assert(sizeof(EFI_DEVICE_PATH_PROTOCOL) == 4);

struct EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL {
    static constexpr guid GUID = {
        0x05c99a21, 0xc70f, 0x4ad2, {0x8a, 0x5f, 0x35, 0xdf, 0x33, 0x43, 0xf5, 0x1e}};

    unused_slot ConvertTextToDeviceNode;
    EFI_DEVICE_PATH_PROTOCOL* (*ConvertTextToDevicePath)(const char16_t*); // a pool block, or null
};

constexpr u32 LOAD_OPTION_ACTIVE = 0x1;
constexpr u32 LOAD_OPTION_HIDDEN = 0x8;
constexpr u32 LOAD_OPTION_CATEGORY = 0x1f00;

// Followed by the Description with its NUL, the FilePathList and the OptionalData.
struct [[gnu::packed]] EFI_LOAD_OPTION {
    u32 Attributes;
    u16 FilePathListLength;
};
static_assert(sizeof(EFI_LOAD_OPTION) == 6);

} // namespace orvex
