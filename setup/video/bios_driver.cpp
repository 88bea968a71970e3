#include "setup/video/bios_driver.hpp"

#include "setup/boot_info.hpp"
#include "setup/video/modes.hpp"
#include "setup/video/vga_registers.hpp"
#include "setup/video/video_bios.hpp"

namespace orvex {
namespace {

constexpr u8 first_nonstandard_mode = 0x14;

// The BIOS reports no failure, so it is asked afterwards which mode it is in.
int bios_video_set(u8 mode) {
    set_bios_mode(mode);
    const u8 present = query_bios_mode().al() & bios_mode_bits;
    screen_needs_restore = true;
    if (present == mode) {
        return 0;
    }
    if (present != setup_boot_info.video.bios_mode) {
        set_bios_mode(setup_boot_info.video.bios_mode);
    }
    return -1;
}

// Neither controller is set for graphics, and the mode set has sent the cursor home.
bool hardware_shows_text(u16 crtc_port) {
    constexpr u8 attribute_mode_control = 0x10;
    constexpr u8 graphics_miscellaneous = 0x06;
    constexpr u8 graphics_bit = 0x01;
    return (vga_reg_read(vga::attribute_port, attribute_mode_control) & graphics_bit) == 0 &&
           (vga_reg_read(vga::graphics_port, graphics_miscellaneous) & graphics_bit) == 0 &&
           vga_reg_read(crtc_port, vga::crtc::cursor_low) == 0;
}

} // namespace

int bios_driver_probe(video_driver& driver) {
    if (adapter_class == adapter::cga_or_monochrome) {
        return 0;
    }
    const u16 crtc_port = vga_crtc_base();
    driver.modes = start_mode_list();

    int count = 0;
    for (u8 mode = first_nonstandard_mode; mode < bios_numbers && mode_list_has_room(); ++mode) {
        const u16 number = first_bios_number + mode;
        if (!mode_is_listed(number) && bios_video_set(mode) == 0 &&
            hardware_shows_text(crtc_port)) {
            append_to_mode_list({.number = number,
                                 .x = bios_data::columns.read(),
                                 .y = static_cast<u16>(bios_data::last_row.read() + 1),
                                 .depth = 0});
            ++count;
        }
    }
    bios_video_set(setup_boot_info.video.bios_mode);
    return count;
}

int bios_driver_set(const mode_entry* mode) {
    return bios_video_set(mode->number - first_bios_number);
}

} // namespace orvex
