#include "uefi/graphics/framebuffer.hpp"

#include "uefi/abi/pci_io.hpp"
#include "uefi/graphics/graphics_mode.hpp"
#include "uefi/graphics/pixel_layout.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/handle_list.hpp"

namespace orvex {
namespace {

// Firmware may add an instance that only mirrors the real ones, so a device that shows the console
// goes before the first usable one.
EFI_GRAPHICS_OUTPUT_PROTOCOL* choose_gop(const handle_list& handles) {
    EFI_GRAPHICS_OUTPUT_PROTOCOL* first = nullptr;
    for (EFI_HANDLE handle : handles) {
        auto* gop = handle_protocol<EFI_GRAPHICS_OUTPUT_PROTOCOL>(handle);
        if (gop == nullptr || !has_frame_buffer(*gop->Mode->Info)) {
            continue;
        }
        if (void* tag; !failed(handle_interface(handle, EFI_CONSOLE_OUT_DEVICE_GUID, tag))) {
            return gop;
        }
        if (first == nullptr) {
            first = gop;
        }
    }
    return first;
}

void describe_gop_mode(video_mode_info& video, const EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE& mode) {
    const EFI_GRAPHICS_OUTPUT_MODE_INFORMATION& info = *mode.Info;
    video.display_type = display_kind::firmware_frame_buffer;
    video.fb_width = info.HorizontalResolution;
    video.fb_height = info.VerticalResolution;
    video.fb_base = mode.FrameBufferBase;
    video.fb_base_high = mode.FrameBufferBase >> 32;
    if (video.fb_base_high != 0) {
        video.video_capabilities |= video_capability::base_above_4_gib;
    }
    video.fb_pages = 1;
    describe_pixels(video, info.PixelFormat, info.PixelInformation, info.PixelsPerScanLine);
    video.fb_size = u32{video.fb_height} * video.fb_line_bytes;
    video.video_capabilities |= video_capability::from_graphics_output;
}

EFI_STATUS configure_gop_framebuffer(video_mode_info& video, const guid& protocol,
                                     u32 handle_bytes) {
    handle_list handles;
    if (const EFI_STATUS status = handles.locate(protocol, handle_bytes); failed(status)) {
        return status;
    }
    EFI_GRAPHICS_OUTPUT_PROTOCOL* const gop = choose_gop(handles);
    if (gop == nullptr) {
        return EFI_NOT_FOUND;
    }
    set_requested_mode(*gop);
    describe_gop_mode(video, *gop->Mode);
    return EFI_SUCCESS;
}

struct resolution {
    u32 width = 0;
    u32 height = 0;
};

// That of the first instance on a PCI device, or else of the first that answers.
resolution uga_resolution(const handle_list& handles) {
    resolution first;
    bool answered = false;
    for (EFI_HANDLE handle : handles) {
        auto* uga = handle_protocol<EFI_UGA_DRAW_PROTOCOL>(handle);
        if (uga == nullptr) {
            continue;
        }
        const bool on_pci = handle_protocol<EFI_PCI_IO_PROTOCOL>(handle) != nullptr;
        resolution screen;
        u32 depth;
        u32 refresh_rate;
        if (failed(uga->GetMode(uga, &screen.width, &screen.height, &depth, &refresh_rate))) {
            continue;
        }
        if (on_pci) {
            return screen;
        }
        if (!answered) {
            first = screen;
            answered = true;
        }
    }
    return first;
}

// UGA Draw tells neither where the frame buffer is nor how long its lines are.
void describe_uga_screen(video_mode_info& video) {
    u32 handle_bytes;
    if (probe_handles(EFI_UGA_DRAW_PROTOCOL::GUID, handle_bytes) != EFI_BUFFER_TOO_SMALL) {
        return;
    }
    handle_list handles;
    handles.locate(EFI_UGA_DRAW_PROTOCOL::GUID, handle_bytes);
    if (const auto [width, height] = uga_resolution(handles); width != 0 || height != 0) {
        video.display_type = display_kind::firmware_frame_buffer;
        video.fb_width = width;
        video.fb_height = height;
        describe_pixels(video, PixelBlueGreenRedReserved8BitPerColor, {}, 0);
    }
}

} // namespace

void describe_framebuffer(boot_info_page& page) {
    page.video = {};
    u32 handle_bytes;
    EFI_STATUS status = probe_handles(EFI_GRAPHICS_OUTPUT_PROTOCOL::GUID, handle_bytes);
    if (status == EFI_BUFFER_TOO_SMALL) {
        status =
            configure_gop_framebuffer(page.video, EFI_GRAPHICS_OUTPUT_PROTOCOL::GUID, handle_bytes);
    }
    if (failed(status)) {
        describe_uga_screen(page.video);
    }
}

} // namespace orvex
