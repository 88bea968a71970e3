/*
 * Sets 80-column text layouts by starting from a plain BIOS text mode and then changing the font,
 * the scan lines and the CRT controller. vga_probe_adapter classifies the adapter and gives the
 * driver the table of layouts that fits it; vga_driver_set later receives one entry. The rows
 * follow from the scan lines divided by the font height, so 480 lines with an 8-line font give 60.
 * The steps in shape_layout depend on their order: scan lines, then font, then display end.
 */
#include "setup/video/vga_driver.hpp"

#include "lib/port_io.hpp"
#include "setup/boot_info.hpp"
#include "setup/video/vga_registers.hpp"
#include "setup/video/video_bios.hpp"

namespace orvex {
namespace {

constexpr u8 colour_text_mode = 3;

// Subfunctions of alternate_select, and their arguments.
constexpr u8 get_ega_information = 0x10;
constexpr u8 alternate_print_screen = 0x20; // one that copes with more than 25 rows
constexpr u8 scan_lines = 0x30;
constexpr u8 scan_lines_350 = 1;
constexpr u8 cursor_emulation = 0x34;
constexpr u8 cursor_emulation_off = 1;

// These tables are constant, and the driver points straight at them instead of building a list in
// the heap.
constexpr mode_entry cga_modes[] = {{vga_layout::rows_25, 80, 25, 0}};

constexpr mode_entry ega_modes[] = {
    {vga_layout::rows_25, 80, 25, 0},
    {vga_layout::font_8x8, 80, 43, 0},
};

constexpr mode_entry vga_modes[] = {
    {vga_layout::rows_25, 80, 25, 0}, {vga_layout::font_8x8, 80, 50, 0},
    {vga_layout::rows_43, 80, 43, 0}, {vga_layout::rows_28, 80, 28, 0},
    {vga_layout::rows_30, 80, 30, 0}, {vga_layout::rows_34, 80, 34, 0},
    {vga_layout::rows_60, 80, 60, 0},
};

struct adapter_description {
    const char* name;
    std::span<const mode_entry> modes;
};

// By adapter_class.
constexpr adapter_description adapters[] = {
    {"CGA/MDA/HGC", cga_modes},
    {"EGA", ega_modes},
    {"VGA", vga_modes},
};

struct crtc_setting {
    u8 index;
    u8 value;
};

constexpr u8 overflow_for_480_lines = 0x3e;

constexpr crtc_setting timing_of_480_lines[] = {
    {vga::crtc::vertical_retrace_end, 0x0c}, // first, because it lifts the write protection
    {vga::crtc::vertical_total, 0x0b},         {vga::crtc::overflow, overflow_for_480_lines},
    {vga::crtc::vertical_retrace_start, 0xea}, {vga::crtc::vertical_display_end, 0xdf},
    {vga::crtc::vertical_blank_start, 0xe7},   {vga::crtc::vertical_blank_end, 0x04},
};

// Each generation is known by a function that the one before it leaves unanswered.
adapter classify_adapter() {
    register_image answer =
        bios_query(bios_service::video, video_function::alternate_select, get_ega_information);
    setup_boot_info.video.ega_info_bx = answer.bx();
    // BL still holds the subfunction if the BIOS did not know the call.
    if (answer.bl() == get_ega_information) {
        return adapter::cga_or_monochrome;
    }
    constexpr u8 function_echoed = video_function::get_display_combination >> 8;
    answer = bios_query(bios_service::video, video_function::get_display_combination);
    // A BIOS that knows the function returns its number, 0x1a, in AL.
    return answer.al() == function_echoed ? adapter::vga : adapter::ega;
}

void alternate_select(u8 subfunction, u8 argument = 0) {
    // The argument goes into AL: 350 scan lines are asked for with AX 0x1201 and BL 0x30.
    bios_command(bios_service::video, video_function::alternate_select | argument, subfunction);
}

// Without the emulation, the BIOS takes the lines as given and does not scale them to the font.
void set_cursor_lines(u8 first, u8 last) {
    alternate_select(cursor_emulation, cursor_emulation_off);
    bios_command(bios_service::video, video_function::set_cursor_shape, 0, first << 8 | last);
}

// Gives 50 rows on 400 scan lines and 43 on 350, where 6 lines are left over. The cursor takes the
// bottom two lines of the 8-line character.
void vga_font_8x8() {
    bios_command(bios_service::video, video_function::load_8x8_font);
    alternate_select(alternate_print_screen);
    set_cursor_lines(6, 7);
}

// 400 scan lines hold 28 rows of 14, with 8 lines left over.
void vga_font_8x14() {
    bios_command(bios_service::video, video_function::load_8x14_font);
    set_cursor_lines(11, 12);
}

// The number of lines takes effect at a mode set.
void vga_350_scanlines() {
    alternate_select(scan_lines, scan_lines_350);
    // The mode set also brings back the default font, so a smaller one has to be loaded after it.
    set_bios_mode(colour_text_mode);
}

void vga_480_scanlines() {
    const u16 port = vga_crtc_base();
    // The table is written in its own order, since the first entry opens the registers that the
    // next two need.
    for (const crtc_setting& setting : timing_of_480_lines) {
        vga_reg_write(setting.value, port, setting.index);
    }

    // A monitor tells the number of lines by the polarity of the two sync signals.
    constexpr u8 addresses_and_clock = 0x0d;
    constexpr u8 negative_syncs_and_memory_on = 0xe2;
    // Keeps the port addresses and the clock as they are and replaces the rest: 0x67 leaves 0x05
    // and becomes 0xe7.
    const u8 kept = port_io_table.read_byte(vga::misc_output_read_port) & addresses_and_clock;
    port_io_table.write_byte(kept | negative_syncs_and_memory_on, vga::misc_output_write_port);
}

// For 257 to 512 lines: the overflow value fixes the two high bits.
void vga_display_end(int lines) {
    const u16 port = vga_crtc_base();
    vga_reg_write(overflow_for_480_lines, port, vga::crtc::overflow);
    // Only the low byte reaches the register: 34 rows of 14 are 476 lines, the last is 475 or
    // 0x1db, and 0xdb is written.
    vga_reg_write(lines - 1, port, vga::crtc::vertical_display_end);
}

void shape_layout(u16 number) {
    switch (number) {
    case vga_layout::font_8x8:
        vga_font_8x8();
        break;
    case vga_layout::rows_43:
        vga_350_scanlines();
        vga_font_8x8();
        break;
    case vga_layout::rows_28:
        vga_font_8x14();
        break;
    case vga_layout::rows_30:
        vga_480_scanlines();
        // Relies on the 16-line font that the mode set left in place.
        vga_display_end(30 * 16);
        break;
    case vga_layout::rows_34:
        vga_480_scanlines();
        vga_font_8x14();
        // Comes after the font, because loading one makes the BIOS compute the display end anew
        // from its own number of scan lines.
        vga_display_end(34 * 14);
        break;
    case vga_layout::rows_60:
        vga_480_scanlines();
        vga_font_8x8();
        vga_display_end(60 * 8);
        break;
    // rows_25 needs nothing beyond the mode set.
    default:
        break;
    }
}

} // namespace

int vga_probe_adapter(video_driver& driver) {
    adapter_class = classify_adapter();
    if (adapter_class == adapter::vga) {
        setup_boot_info.video.display_type = display_kind::vga_text;
    }
    // The value of adapter_class is the index, so the enumeration and the adapters table have to
    // keep the same order.
    const adapter_description& found = adapters[static_cast<i32>(adapter_class)];
    driver.name = found.name;
    driver.modes = found.modes.data();
    return static_cast<int>(found.modes.size());
}

int vga_driver_set(const mode_entry* mode) {
    // A monochrome screen stays in its own mode. From any other mode, graphics included, the
    // layout starts at colour text.
    const bool monochrome = query_bios_mode().al() == vga::monochrome_text_mode;
    set_bios_mode(monochrome ? vga::monochrome_text_mode : colour_text_mode);
    note_text_mode(*mode);
    // Has to follow the mode set, which would undo the font and the timing.
    shape_layout(mode->number);
    return 0;
}

} // namespace orvex
