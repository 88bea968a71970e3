// How the colours lie in a pixel.
#pragma once

#include "orvex/video_mode_info.hpp"
#include "uefi/abi/pixel_format.hpp"

namespace orvex {

// From the lowest set bit to the highest, holes included. Both are 0 for an empty mask.
void mask_shift_and_width(u32 mask, u8& shift, u8& width);

// The depth by which modes are compared and listed: the width of all the masks together.
u8 mode_bits_per_pixel(EFI_GRAPHICS_PIXEL_FORMAT format, EFI_PIXEL_BITMASK masks);

// Fills the colour fields, fb_depth and fb_line_bytes. The masks count only for PixelBitMask.
void describe_pixels(video_mode_info& video, EFI_GRAPHICS_PIXEL_FORMAT format,
                     EFI_PIXEL_BITMASK masks, u32 pixels_per_scan_line);

} // namespace orvex
