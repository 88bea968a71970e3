#include "uefi/graphics/pixel_layout.hpp"

#include <bit>

#include "lib/align.hpp"

namespace orvex {
namespace {

constexpr u32 bits_per_byte = 8;

EFI_PIXEL_BITMASK masks_of(EFI_GRAPHICS_PIXEL_FORMAT format, const EFI_PIXEL_BITMASK& given) {
    constexpr EFI_PIXEL_BITMASK red_first = {0x0000ff, 0x00ff00, 0xff0000, 0xff000000};
    constexpr EFI_PIXEL_BITMASK blue_first = {0xff0000, 0x00ff00, 0x0000ff, 0xff000000};
    if (format == PixelBitMask) {
        return given;
    }
    return format == PixelRedGreenBlueReserved8BitPerColor ? red_first : blue_first;
}

u32 all_bits(const EFI_PIXEL_BITMASK& masks) {
    return masks.RedMask | masks.GreenMask | masks.BlueMask | masks.ReservedMask;
}

} // namespace

void mask_shift_and_width(u32 mask, u8& shift, u8& width) {
    shift = mask != 0 ? std::countr_zero(mask) : 0;
    width = std::bit_width(mask) - shift;
}

u8 mode_bits_per_pixel(EFI_GRAPHICS_PIXEL_FORMAT format, EFI_PIXEL_BITMASK masks) {
    u8 shift;
    u8 width;
    mask_shift_and_width(all_bits(masks_of(format, masks)), shift, width);
    return width;
}

void describe_pixels(video_mode_info& video, EFI_GRAPHICS_PIXEL_FORMAT format,
                     EFI_PIXEL_BITMASK masks, u32 pixels_per_scan_line) {
    masks = masks_of(format, masks);
    mask_shift_and_width(masks.RedMask, video.red_shift, video.red_bits);
    mask_shift_and_width(masks.GreenMask, video.green_shift, video.green_bits);
    mask_shift_and_width(masks.BlueMask, video.blue_shift, video.blue_bits);
    mask_shift_and_width(masks.ReservedMask, video.rsvd_shift, video.rsvd_bits);
    video.fb_depth = video.red_bits + video.green_bits + video.blue_bits + video.rsvd_bits;

    // Bits that no mask uses take room too, so the depth does not tell a pixel's size.
    const u32 pixel_bits = align_up<u32>(std::bit_width(all_bits(masks)), bits_per_byte);
    video.fb_line_bytes = pixel_bits / bits_per_byte * pixels_per_scan_line;
}

} // namespace orvex
