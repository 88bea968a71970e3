#include "uefi/graphics/graphics_mode.hpp"

#include "uefi/graphics/pixel_layout.hpp"
#include "uefi/log.hpp"
#include "uefi/options/efifb_options.hpp"
#include "uefi/services/console.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/pool.hpp"

namespace orvex {
namespace {

using mode_info = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

constexpr u32 list_pause_microseconds = 10'000'000;

bool query_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop, u32 number, mode_info& mode) {
    u32 size;
    mode_info* answer;
    if (failed(gop.QueryMode(&gop, number, &size, &answer))) {
        return false;
    }
    mode = *answer;
    free_pool(answer);
    return true;
}

// Whether this is a mode that could be switched to.
bool query_alternative(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop, u32 number, mode_info& mode) {
    return number != gop.Mode->Mode && query_mode(gop, number, mode) && has_frame_buffer(mode);
}

u8 depth_of(const mode_info& mode) {
    return mode_bits_per_pixel(mode.PixelFormat, mode.PixelInformation);
}

u32 choose_by_number(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop, u32 number) {
    if (number == gop.Mode->Mode) {
        return number;
    }
    mode_info mode;
    if (number >= gop.Mode->MaxMode) {
        stub_log(STUB_ERROR "Requested mode is invalid\n");
    } else if (!query_mode(gop, number, mode)) {
        stub_log(STUB_ERROR "Couldn't get mode information\n");
    } else if (!has_frame_buffer(mode)) {
        stub_log(STUB_ERROR "Invalid PixelFormat\n");
    } else {
        return number;
    }
    return gop.Mode->Mode;
}

bool matches(const mode_info& mode, const mode_request& request) {
    return mode.HorizontalResolution == request.mode_or_width &&
           mode.VerticalResolution == request.request_height &&
           (request.pixel_order == any_pixel_order || request.pixel_order == mode.PixelFormat) &&
           (request.request_depth == any_depth || request.request_depth == depth_of(mode));
}

u32 choose_by_resolution(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop, const mode_request& request) {
    if (matches(*gop.Mode->Info, request)) {
        return gop.Mode->Mode;
    }
    for (u32 number = 0; number < gop.Mode->MaxMode; ++number) {
        if (mode_info mode; query_alternative(gop, number, mode) && matches(mode, request)) {
            return number;
        }
    }
    stub_log(STUB_ERROR "Couldn't find requested mode\n");
    return gop.Mode->Mode;
}

// Orders modes by area, and then by depth.
u64 rank_of(const mode_info& mode) {
    const u32 area = mode.HorizontalResolution * mode.VerticalResolution;
    return u64{area} << 32 | depth_of(mode);
}

u32 choose_largest(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop) {
    u32 best = gop.Mode->Mode;
    u64 best_rank = rank_of(*gop.Mode->Info);
    for (u32 number = 0; number < gop.Mode->MaxMode; ++number) {
        if (mode_info mode; query_alternative(gop, number, mode) && rank_of(mode) > best_rank) {
            best = number;
            best_rank = rank_of(mode);
        }
    }
    return best;
}

const char* format_word(EFI_GRAPHICS_PIXEL_FORMAT format) {
    static constexpr char words[][4] = {"rgb", "bgr", "", "blt"};
    return static_cast<u32>(format) <= PixelBltOnly ? words[format] : "xxx";
}

void list_modes(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop) {
    stub_log("Available graphics modes are 0-%u\n", gop.Mode->MaxMode - 1);
    con_out_write_utf8("  * = current mode\n  - = unusable mode\n");
    for (u32 number = 0; number < gop.Mode->MaxMode; ++number) {
        if (mode_info mode; query_mode(gop, number, mode)) {
            // With a precision of 0, a depth of 0 prints no digit.
            stub_log("Mode %3u %c%c: Resolution %ux%u-%s%.0hhu\n", number,
                     number == gop.Mode->Mode ? '*' : ' ', has_frame_buffer(mode) ? ' ' : '-',
                     mode.HorizontalResolution, mode.VerticalResolution,
                     format_word(mode.PixelFormat),
                     mode.PixelFormat == PixelBitMask ? depth_of(mode) : 0);
        }
    }
}

void pause_for_reader() {
    con_out_write_utf8("\nPress any key to continue (or wait 10 seconds)\n");
    EFI_INPUT_KEY key;
    const EFI_STATUS status = wait_key_or_timeout(list_pause_microseconds, key);
    if (failed(status) && status != EFI_TIMEOUT) {
        stub_log(STUB_ERROR "Unable to read key, continuing in 10 seconds\n");
        boot_services().Stall(list_pause_microseconds);
    }
}

u32 choose_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop, const mode_request& request) {
    switch (request.request_kind) {
    case mode_request_kind::mode_number:
        return choose_by_number(gop, request.mode_or_width);
    case mode_request_kind::resolution:
        return choose_by_resolution(gop, request);
    case mode_request_kind::largest:
        return choose_largest(gop);
    case mode_request_kind::list:
        list_modes(gop);
        pause_for_reader();
        break;
    case mode_request_kind::none:
        break;
    }
    return gop.Mode->Mode;
}

} // namespace

void set_requested_mode(EFI_GRAPHICS_OUTPUT_PROTOCOL& gop) {
    const u32 target = choose_mode(gop, efifb_request);
    if (target != gop.Mode->Mode && failed(gop.SetMode(&gop, target))) {
        stub_log(STUB_ERROR "Failed to set requested mode\n");
    }
}

} // namespace orvex
