/*
 * Turns a mode number into a call of the driver that can set it. probe_video_drivers fills the
 * mode lists in video_driver_table, separately for the ordinary and the scan_only drivers, and
 * set_mode walks those lists in table order. apply_video_mode replaces the symbolic numbers first,
 * then sets the mode, and trims the display height only after that succeeded. A menu position or
 * resolution code matches only modes whose driver has been probed.
 */
#include "setup/video/modes.hpp"

#include "orvex/loader_header.hpp"
#include "setup/video/bios_driver.hpp"
#include "setup/video/vbe_driver.hpp"
#include "setup/video/vga_driver.hpp"
#include "setup/video/vga_registers.hpp"
#include "setup/video/video_bios.hpp"

namespace orvex {

// In the order of the menu and of the probes.
video_driver video_driver_table[] = {
    {"VGA", vga_driver_set, vga_probe_adapter, nullptr, 0, false, 0, 0},
    {"VESA", vbe_driver_set, vbe_driver_probe, nullptr, 0, false, first_vbe_number, vbe_numbers},
    {"BIOS", bios_driver_set, bios_driver_probe, nullptr, 0, true, first_bios_number, bios_numbers},
};

namespace {

// Indexed by the scan argument, so that each group of drivers is probed once, independently of the
// other.
bool probed_flags[2];

int set_mode(u16 number) {
    // Counts shown modes only and runs on across the drivers, as the menu positions do. A mode
    // that is not shown can still be picked by its number or resolution code. The first match
    // wins.
    u32 menu_index = 0;
    for (const video_driver& driver : video_driver_table) {
        for (const mode_entry& mode : driver.listed_modes()) {
            if ((mode.shown() && number == menu_index) || number == mode.number ||
                number == mode.resolution_code()) {
                return driver.set(&mode);
            }
            menu_index += mode.shown() ? 1 : 0;
        }
    }

    // A number in no list may still belong to a driver's range: 0x310 lies in 0x200 to 0x3ff and
    // goes to the VESA driver, without a size. The VGA entry has an empty range and is passed
    // over.
    const mode_entry unlisted{number, 0, 0, 0};
    for (const video_driver& driver : video_driver_table) {
        if (number >= driver.range_first && number < driver.range_first + driver.range_size) {
            return driver.set(&unlisted);
        }
    }
    return -1;
}

void fix_display_height() {
    const u8 font_height = bios_data::font_height.read();
    const u32 rows = forced_rows != 0 ? forced_rows : bios_data::last_row.read() + 1;
    // The last line counts from zero: 25 rows of 16 lines end at 399, or 0x18f. The display end
    // register takes 0x8f, and bit 8 goes into the overflow register.
    const u32 last_line = font_height * rows - 1;

    const u16 port = vga_crtc_base();
    // The overflow register is one of those under write protection, so the protection has to go
    // before it is written.
    const u8 retrace_end = vga_reg_read(port, vga::crtc::vertical_retrace_end);
    vga_reg_write(retrace_end & ~vga::write_protect, port, vga::crtc::vertical_retrace_end);
    vga_reg_write(last_line, port, vga::crtc::vertical_display_end);

    u8 overflow = vga_reg_read(port, vga::crtc::overflow);
    overflow &= ~(vga::display_end_bit_8 | vga::display_end_bit_9);
    overflow |= (last_line & 1U << 8) != 0 ? vga::display_end_bit_8 : 0;
    overflow |= (last_line & 1U << 9) != 0 ? vga::display_end_bit_9 : 0;
    vga_reg_write(overflow, port, vga::crtc::overflow);
}

} // namespace

void probe_video_drivers(bool scan) {
    bool& probed = probed_flags[scan ? 1 : 0];
    if (probed) {
        return;
    }
    probed = true;
    for (video_driver& driver : video_driver_table) {
        if (driver.scan_only == scan) {
            driver.mode_count = driver.probe != nullptr ? driver.probe(driver) : 0;
        }
    }
}

bool mode_is_listed(u16 number) {
    for (const video_driver& driver : video_driver_table) {
        for (const mode_entry& mode : driver.listed_modes()) {
            if (mode.number == number) {
                return true;
            }
        }
    }
    return false;
}

int apply_video_mode(u16 number) {
    if (number == vmode_keep) {
        return 0;
    }
    // Replaced before the mask below, because vmode_extended itself contains the vmode_fix_height
    // bit.
    if (number == vmode_standard) {
        number = vga_layout::rows_25;
    } else if (number == vmode_extended) {
        number = vga_layout::font_8x8;
    }

    const int status = set_mode(number & ~vmode_fix_height);
    if (status == 0 && (number & vmode_fix_height) != 0) {
        fix_display_height();
    }
    return status;
}

} // namespace orvex
