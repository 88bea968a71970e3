/*
 * Lists and sets VESA modes through INT 10h. The probe reads the controller block, walks the
 * BIOS's mode list and keeps text modes and graphics modes with a linear frame buffer. Setting a
 * mode fetches its description afresh, asks the BIOS for it and, for graphics, copies the
 * description into setup_boot_info.video. Both paths share vbe_mode_buf, which holds just the mode
 * fetched last, while vbe_info_buf keeps the probe's answer for the later description.
 */
#include "setup/video/vbe_driver.hpp"

#include "setup/bios.hpp"
#include "setup/boot_info.hpp"
#include "setup/video/vbe.hpp"

namespace orvex {
namespace {

vbe::VbeInfoBlock vbe_info_buf; // from the probe on
vbe::ModeInfoBlock vbe_mode_buf;

// Calls a function that fills a block at the address in EDI, and takes the mode from ECX.
// Functions that take no mode leave it at 0. Only the exact success code in AX counts.
bool fetch_block(u16 function, void* block, u16 mode = 0) {
    register_image registers;
    register_image_init(registers);
    registers.eax = function;
    registers.ecx = mode;
    registers.edi = address_of(block);
    bios_call(bios_service::video, &registers, &registers);
    return registers.ax() == vbe::success;
}

bool fetch_controller_info() {
    return fetch_block(vbe::get_controller_info, &vbe_info_buf) &&
           vbe_info_buf.VbeSignature == four_characters("VESA") &&
           vbe_info_buf.VbeVersion >= vbe::version_1_2;
}

bool fetch_mode_info(u16 mode) {
    // Cleared first, so that a field the BIOS leaves unwritten reads as zero and not as the value
    // of the mode before.
    vbe_mode_buf = {};
    return fetch_block(vbe::get_mode_info, &vbe_mode_buf, mode);
}

bool is_text_mode() {
    using namespace vbe::attribute;
    constexpr u16 wanted = supported | bios_text_output;
    // The graphics bit is tested but must be clear: attributes 0x0f give 0x05 and pass, while 0x1f
    // give 0x15 and fail.
    return (vbe_mode_buf.ModeAttributes & (wanted | graphics)) == wanted;
}

bool is_linear_graphics_mode() {
    using namespace vbe::attribute;
    constexpr u16 wanted = supported | colour | graphics | linear_frame_buffer;
    // Other bits may be set as well: 0x9b masked with 0x99 leaves 0x99 and passes.
    return (vbe_mode_buf.ModeAttributes & wanted) == wanted;
}

bool has_plain_pixels() {
    return vbe_mode_buf.NumberOfPlanes == 1 &&
           (vbe_mode_buf.MemoryModel == vbe::memory_model::packed_pixel ||
            vbe_mode_buf.MemoryModel == vbe::memory_model::direct_colour);
}

// False if the mode is not one to offer.
bool list_mode(u16 mode) {
    // Larger numbers would leave the range that belongs to this driver. Mode 0x101 is listed as
    // 0x301.
    if (mode >= vbe_numbers || !fetch_mode_info(mode)) {
        return false;
    }
    const bool text = is_text_mode();
    if (!text && !(is_linear_graphics_mode() && has_plain_pixels())) {
        return false;
    }
    // A depth of 0 marks a text mode, whose x and y count characters instead of pixels.
    append_to_mode_list({.number = static_cast<u16>(first_vbe_number + mode),
                         .x = vbe_mode_buf.XResolution,
                         .y = vbe_mode_buf.YResolution,
                         .depth = text ? u8{0} : vbe_mode_buf.BitsPerPixel});
    return true;
}

void describe_frame_buffer(video_mode_info& video) {
    const vbe::ModeInfoBlock& mode = vbe_mode_buf;
    video.display_type = display_kind::vbe_frame_buffer;
    video.vbe_mode_attrs = mode.ModeAttributes;
    video.fb_line_bytes = mode.BytesPerScanLine;
    video.fb_width = mode.XResolution;
    video.fb_height = mode.YResolution;
    video.fb_depth = mode.BitsPerPixel;
    video.fb_pages = mode.NumberOfImagePages;
    video.fb_base = mode.PhysBasePtr;
    // The memory of the whole controller, in units of 64 KiB, and not the size of this mode's
    // picture.
    video.fb_size = vbe_info_buf.TotalMemory;
}

void describe_colour_fields(video_mode_info& video) {
    const vbe::ModeInfoBlock& mode = vbe_mode_buf;
    video.red_bits = mode.RedMaskSize;
    video.red_shift = mode.RedFieldPosition;
    video.green_bits = mode.GreenMaskSize;
    video.green_shift = mode.GreenFieldPosition;
    video.blue_bits = mode.BlueMaskSize;
    video.blue_shift = mode.BlueFieldPosition;
    video.rsvd_bits = mode.RsvdMaskSize;
    video.rsvd_shift = mode.RsvdFieldPosition;
}

// Returns the bits that a primary colour now has in the palette.
u8 widen_palette() {
    constexpr u8 standard_width = 6;
    constexpr u8 wanted_width = 8;
    // A palette that cannot be switched keeps 6 bits for each primary colour.
    if ((vbe_info_buf.Capabilities & vbe::dac_is_switchable) == 0) {
        return standard_width;
    }
    const register_image answer =
        bios_query(bios_service::video, vbe::set_dac_format, wanted_width << 8);
    // The BIOS reports the width it really chose, which may differ from the one wanted.
    return answer.ax() == vbe::success ? answer.bh() : standard_width;
}

void describe_palette(video_mode_info& video) {
    // A palette entry has no packed fields, so all four get the width of a primary colour and a
    // shift of 0.
    video.red_bits = video.green_bits = video.blue_bits = video.rsvd_bits = widen_palette();
    video.red_shift = video.green_shift = video.blue_shift = video.rsvd_shift = 0;
}

void describe_protected_mode_interface(video_mode_info& video) {
    const register_image answer =
        bios_query(bios_service::video, vbe::get_protected_mode_interface);
    // Without this interface the segment and offset in the page stay as they were.
    if (answer.ax() == vbe::success) {
        video.vbe_pm_seg = answer.es;
        video.vbe_pm_off = answer.edi;
    }
}

void describe_graphics_mode(video_mode_info& video) {
    constexpr u8 deepest_with_a_palette = 8;
    describe_frame_buffer(video);
    // At 8 bits a pixel is an index into the palette; at 16 it holds the colours themselves, and
    // their fields come from the mode block.
    if (video.fb_depth <= deepest_with_a_palette) {
        describe_palette(video);
    } else {
        describe_colour_fields(video);
    }
    describe_protected_mode_interface(video);
}

bool set_vbe_mode(u16 mode) {
    return bios_query(bios_service::video, vbe::set_mode, mode).ax() == vbe::success;
}

} // namespace

int vbe_driver_probe(video_driver& driver) {
    // Set before the controller is queried, so that the driver has a list, though an empty one,
    // even without VBE.
    driver.modes = start_mode_list();
    if (!fetch_controller_info()) {
        return 0;
    }

    // A list without its end mark ends with its segment.
    const far_ptr<u16> list = vbe_info_buf.VideoModePtr;
    int count = 0;
    // The offset is a u32, so it can pass the end of the segment and end the loop instead of
    // wrapping to its start.
    for (u32 offset = list.offset; offset + sizeof(u16) <= segment_size; offset += sizeof(u16)) {
        const u16 mode = far_ptr<u16>{static_cast<u16>(offset), list.segment}.read();
        // Room is checked before list_mode, which appends without asking.
        if (mode == vbe::end_of_mode_list || !mode_list_has_room()) {
            break;
        }
        // Counts just the modes that were appended, so the result matches the length of the list.
        count += list_mode(mode) ? 1 : 0;
    }
    return count;
}

int vbe_driver_set(const mode_entry* mode) {
    const u16 vbe_mode = mode->number - first_vbe_number;
    // vbe_mode_buf still holds another mode's data after the probe, and the number may come from a
    // request that no list contains. Unlike the probe, this accepts graphics modes with any pixel
    // layout.
    if (!fetch_mode_info(vbe_mode)) {
        return -1;
    }
    const bool text = is_text_mode();
    if (!text && !is_linear_graphics_mode()) {
        return -1;
    }
    // The linear frame buffer bit belongs to the request alone and is not part of the mode's
    // number.
    if (!set_vbe_mode(text ? vbe_mode : vbe_mode | vbe::use_linear_frame_buffer)) {
        return -1;
    }

    // Changed only once the mode is set. select_video_mode reads it to leave out the text
    // description and the restoring of the screen.
    graphics_active = !text;
    if (text) {
        note_text_mode(*mode);
    } else {
        describe_graphics_mode(setup_boot_info.video);
    }
    return 0;
}

} // namespace orvex
