#pragma once

#include "uefi/abi/device_path.hpp"

namespace orvex {

constexpr u64 EFI_FILE_MODE_READ = 1;
constexpr u64 EFI_FILE_DIRECTORY = 0x10;

inline constexpr guid EFI_FILE_INFO_ID = {
    0x09576e92, 0x6d3f, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

// Followed by the FileName.
struct EFI_FILE_INFO {
    u64 Size;
    u64 FileSize;
    u64 PhysicalSize;
    u8 CreateTime[16];
    u8 LastAccessTime[16];
    u8 ModificationTime[16];
    u64 Attribute;
};
static_assert(sizeof(EFI_FILE_INFO) == 0x50);

struct EFI_FILE_PROTOCOL {
    using self = EFI_FILE_PROTOCOL;

    u64 Revision;
    EFI_STATUS (*Open)(self*, self** opened, const char16_t* name, u64 mode, u64 attributes);
    EFI_STATUS (*Close)(self*);
    unused_slot Delete;
    EFI_STATUS (*Read)(self*, u32* bytes, void* buffer);
    unused_slot Write, GetPosition, SetPosition;
    EFI_STATUS (*GetInfo)(self*, const guid* kind, u32* bytes, void* buffer);
};
static_assert(offsetof(EFI_FILE_PROTOCOL, Read) == 0x14);
static_assert(offsetof(EFI_FILE_PROTOCOL, GetInfo) == 0x24);

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
    static constexpr guid GUID = {
        0x964e5b22, 0x6459, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};

    u64 Revision;
    EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*, EFI_FILE_PROTOCOL** root);
};
static_assert(offsetof(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, OpenVolume) == 0x08);

struct EFI_LOAD_FILE2_PROTOCOL {
    using self = EFI_LOAD_FILE2_PROTOCOL;
    static constexpr guid GUID = {
        0x4006c0c1, 0xfcb3, 0x403e, {0x99, 0x6d, 0x4a, 0x6c, 0x87, 0x24, 0xe0, 0x6d}};

    EFI_STATUS (*LoadFile)(self*, const EFI_DEVICE_PATH_PROTOCOL*, bool policy, u32* bytes, void*);
};

} // namespace orvex
