/*
 * Puts characters into VGA text memory, wrapping at the right edge, scrolling at the bottom and
 * moving the hardware cursor to match. console_set_up chooses the memory and the port and stores
 * the screen's size, which console_write checks before anything is drawn. Each write resumes at
 * the saved cursor position and stores the new one, so active_boot_info must be set by then.
 */
#include "extract/console.hpp"

#include <algorithm>

#include "extract/boot_info.hpp"
#include "lib/format.hpp"
#include "lib/memory.hpp"
#include "lib/port_io.hpp"
#include "lib/vga.hpp"

namespace orvex {
namespace {

// The layout of a cell in video memory. Only the character is ever written here, so text takes on
// the colours already on the screen.
struct text_cell {
    char character;
    u8 attribute;
};

// In the initialised data, so that they read 0 however early an error comes.
[[gnu::section(".data.console_geometry")]] u32 console_columns = 0;
[[gnu::section(".data.console_geometry")]] u32 console_lines = 0;

u16 crtc_index_port;
text_cell* text_video_base;

text_cell* line_start(u32 row) {
    return text_video_base + row * console_columns;
}

void vga_scroll_up() {
    const u32 last_row = console_lines - 1;
    // The source and the target overlap, hence memmove. On an 80 by 25 screen it moves 24 rows,
    // 3840 bytes.
    memmove(line_start(0), line_start(1), last_row * console_columns * sizeof(text_cell));
    for (u32 col = 0; col < console_columns; ++col) {
        line_start(last_row)[col].character = ' ';
    }
}

void write_crtc(u8 index, u8 value) {
    // The index port selects the register that the next port then writes, so the order matters.
    port_io_table.write_byte(index, crtc_index_port);
    port_io_table.write_byte(value, crtc_index_port + 1);
}

void vga_write_string(const char* text) {
    // A loader may leave the cursor outside the screen, where nobody would see the text.
    video_mode_info& video = active_boot_info->video;
    // Subtracting 1 relies on console_write having ruled out a screen without columns or rows.
    u32 col = std::min<u32>(video.cursor_col, console_columns - 1);
    u32 row = std::min<u32>(video.cursor_row, console_lines - 1);

    for (; *text != '\0'; ++text) {
        if (*text != '\n') {
            line_start(row)[col++].character = *text;
        }
        // A full row wraps at once, so col is back inside the screen before the next character. A
        // newline straight after a full row therefore leaves an empty line.
        if (*text == '\n' || col == console_columns) {
            col = 0;
            if (row + 1 < console_lines) {
                ++row;
            } else {
                vga_scroll_up();
            }
        }
    }

    video.cursor_col = col;
    video.cursor_row = row;
    // The cursor registers take a cell number in two bytes: row 24, column 0 of 80 columns is
    // 1920, or 0x780, sent as 0x07 and 0x80.
    const u32 position = row * console_columns + col;
    write_crtc(vga::crtc::cursor_high, position >> 8);
    write_crtc(vga::crtc::cursor_low, position);
}

} // namespace

void console_set_up(const video_mode_info& video) {
    const bool monochrome = video.bios_mode == vga::monochrome_text_mode;
    crtc_index_port = monochrome ? vga::monochrome_crtc_port : vga::colour_crtc_port;
    text_video_base =
        pointer_to<text_cell>(monochrome ? vga::monochrome_text_base : vga::colour_text_base);
    console_lines = video.text_rows;
    console_columns = video.text_columns;
}

void console_write(const char* text) {
    if (console_lines != 0 && console_columns != 0) {
        vga_write_string(text);
    }
}

void console_write_hex32(u32 value) {
    // Eight digits and the terminating zero.
    char digits[9];
    snprintf(digits, sizeof digits, "%08x", value);
    console_write(digits);
}

} // namespace orvex
