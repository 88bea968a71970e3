#pragma once

#include "orvex/types.hpp"

namespace orvex {

enum EFI_GRAPHICS_PIXEL_FORMAT : i32 {
    PixelRedGreenBlueReserved8BitPerColor,
    PixelBlueGreenRedReserved8BitPerColor,
    PixelBitMask,
    PixelBltOnly,
};

struct EFI_PIXEL_BITMASK {
    u32 RedMask;
    u32 GreenMask;
    u32 BlueMask;
    u32 ReservedMask;
};

} // namespace orvex
