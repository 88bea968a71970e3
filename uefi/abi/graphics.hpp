#pragma once

#include "uefi/abi/base.hpp"
#include "uefi/abi/pixel_format.hpp"

namespace orvex {

struct EFI_GRAPHICS_OUTPUT_MODE_INFORMATION {
    u32 Version;
    u32 HorizontalResolution;
    u32 VerticalResolution;
    EFI_GRAPHICS_PIXEL_FORMAT PixelFormat;
    EFI_PIXEL_BITMASK PixelInformation;
    u32 PixelsPerScanLine;
};
static_assert(sizeof(EFI_GRAPHICS_OUTPUT_MODE_INFORMATION) == 0x24);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE {
    u32 MaxMode;
    u32 Mode;
    const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION* Info;
    u32 SizeOfInfo;
    u64 FrameBufferBase;
    u32 FrameBufferSize;
};
static_assert(offsetof(EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE, FrameBufferBase) == 0x10);

struct EFI_GRAPHICS_OUTPUT_PROTOCOL {
    using self = EFI_GRAPHICS_OUTPUT_PROTOCOL;
    static constexpr guid GUID = {
        0x9042a9de, 0x23dc, 0x4a38, {0x96, 0xfb, 0x7a, 0xde, 0xd0, 0x80, 0x51, 0x6a}};

    EFI_STATUS (*QueryMode)(self*, u32 mode, u32* bytes, EFI_GRAPHICS_OUTPUT_MODE_INFORMATION**);
    EFI_STATUS (*SetMode)(self*, u32 mode);
    unused_slot Blt;
    const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE* Mode;
};
static_assert(offsetof(EFI_GRAPHICS_OUTPUT_PROTOCOL, Mode) == 0x0c);

struct EFI_UGA_DRAW_PROTOCOL {
    static constexpr guid GUID = {
        0x982c298b, 0xf4fa, 0x41cb, {0xb8, 0x38, 0x77, 0xaa, 0x68, 0x8f, 0xb8, 0x39}};

    EFI_STATUS (*GetMode)(EFI_UGA_DRAW_PROTOCOL*, u32* width, u32* height, u32* depth, u32* rate);
};

} // namespace orvex
