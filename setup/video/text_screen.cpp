/*
 * Records the cursor, mode and geometry of the text screen in setup_boot_info.video, and carries
 * its text across a mode set. store_text_state has to run before save_screen, which takes the
 * geometry and text_segment from it, and again after the mode set, so that restore_screen works
 * with the new size. In between, screen_backup holds the old geometry and a heap copy of the
 * cells.
 */
#include "setup/video/text_screen.hpp"

#include <algorithm>

#include "lib/vga.hpp"
#include "setup/boot_info.hpp"
#include "setup/heap.hpp"
#include "setup/video/driver.hpp"
#include "setup/video/video_bios.hpp"

namespace orvex {
namespace {

using cell = u16;                   // the character, then its attribute
constexpr cell blank_cell = 0x0720; // a grey space on black

constexpr i32 cells_in_text_window = 0x8000 / sizeof(cell);
constexpr i32 standard_rows = 25;

// The mode lists come after the backup, and matter more.
constexpr i32 heap_kept_for_lists = 512;

struct {
    i32 columns;
    i32 rows;
    i32 cursor_col;
    i32 cursor_row;
    cell* cells; // null: nothing was saved
} screen_backup;

u16 text_segment;

void store_cursor_state() {
    constexpr u8 cursor_off = 0x20;
    constexpr u8 scan_line_bits = 0x1f;
    video_mode_info& video = setup_boot_info.video;

    const register_image cursor = bios_query(bios_service::video, video_function::get_cursor);
    video.cursor_col = cursor.dl();
    video.cursor_row = cursor.dh();
    const u8 first_line = cursor.ch() & scan_line_bits;
    const u8 last_line = cursor.cl() & scan_line_bits;
    if ((cursor.ch() & cursor_off) != 0 || last_line < first_line) {
        video.video_flags |= video_flag::cursor_hidden;
    }
}

i32 present_rows() {
    if (forced_rows != 0) {
        return forced_rows;
    }
    // last_row counts from zero: 24 stands for 25 rows.
    return adapter_class == adapter::cga_or_monochrome ? standard_rows
                                                       : bios_data::last_row.read() + 1;
}

// Copies the columns that both screens have and blanks the rest. From 80 to 132 columns, 0 to 79
// are copied and 80 to 131 blanked; from 132 to 80 the right part is cut off. The source advances
// by the saved width, the target by the new one. Rows below the saved ones become blank
// throughout.
void restore_row(i32 row, i32 columns) {
    const auto offset_of = [&](i32 column) -> u16 {
        return (row * columns + column) * sizeof(cell);
    };
    i32 column = 0;
    if (row < screen_backup.rows) {
        column = std::min(columns, screen_backup.columns);
        copy_to_segment(offset_of(0), screen_backup.cells + row * screen_backup.columns,
                        column * sizeof(cell));
    }
    for (; column < columns; ++column) {
        far_ptr<cell>{offset_of(column), text_segment}.write(blank_cell);
    }
}

void restore_cursor(i32 columns, i32 rows) {
    // A cursor beyond the new screen moves to its edge: column 100 becomes 79 on 80 columns.
    const u8 column = std::min(screen_backup.cursor_col, columns - 1);
    const u8 row = std::min(screen_backup.cursor_row, rows - 1);
    bios_command(bios_service::video, video_function::set_cursor_position, 0, 0, row << 8 | column);
    // Read back, so that the page describes the cursor after the move.
    store_cursor_state();
}

} // namespace

void store_text_state() {
    store_cursor_state();

    video_mode_info& video = setup_boot_info.video;
    const register_image mode = query_bios_mode();
    video.bios_mode = mode.al() & bios_mode_bits;
    video.display_page = mode.bh();
    const bool monochrome = video.bios_mode == vga::monochrome_text_mode;
    // A real-mode segment counts paragraphs of 16 bytes, so the address 0xb8000 becomes segment
    // 0xb800.
    text_segment =
        (monochrome ? vga::monochrome_text_base : vga::colour_text_base) / paragraph_size;

    video.font_height = bios_data::font_height.read();
    video.text_columns = forced_columns != 0 ? forced_columns : bios_data::columns.read();
    video.text_rows = present_rows();
}

void save_screen() {
    const video_mode_info& video = setup_boot_info.video;
    screen_backup = {video.text_columns, video.text_rows, video.cursor_col, video.cursor_row,
                     nullptr};

    // No driver has been probed yet, so the recorded screen has the standard_rows.
    static_assert(UINT8_MAX * standard_rows <= cells_in_text_window);
    // 80 by 25 cells take 4000 bytes, so the backup is made only if 4512 are free.
    const i32 size = screen_backup.columns * screen_backup.rows * sizeof(cell);
    if (heap_has_room(size + heap_kept_for_lists)) {
        screen_backup.cells = static_cast<cell*>(heap_allocate(size));
        select_segment(text_segment);
        copy_from_segment(screen_backup.cells, 0, size);
    }
}

void restore_screen() {
    if (screen_backup.cells == nullptr) {
        return;
    }
    const i32 columns = setup_boot_info.video.text_columns;
    const i32 rows = setup_boot_info.video.text_rows;

    // A BIOS may report a geometry that is larger than the window.
    select_segment(text_segment);
    // Stops before the first row that would not fit whole. With 132 columns that is after 124
    // rows, 16368 of the 16384 cells, which also keeps the offsets within a u16.
    for (i32 row = 0; row < rows && (row + 1) * columns <= cells_in_text_window; ++row) {
        restore_row(row, columns);
    }
    restore_cursor(columns, rows);
}

} // namespace orvex
