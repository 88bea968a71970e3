// Choosing a mode of the Graphics Output Protocol.
#pragma once

#include "uefi/abi/graphics.hpp"

namespace orvex {

// Whether a kernel can draw in this mode without the firmware.
inline bool has_frame_buffer(const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& mode) {
    return mode.PixelFormat <= PixelBitMask;
}

// Carries out the efifb_request. One that cannot be met prints why, and the mode stays.
void set_requested_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop);

} // namespace orvex
