#include "setup/video/menu.hpp"

#include "lib/number.hpp"
#include "setup/console.hpp"
#include "setup/keyboard.hpp"
#include "setup/printf.hpp"
#include "setup/video/modes.hpp"

namespace orvex {
namespace {

constexpr char enter_key = '\r';
constexpr char backspace_key = '\b';

constexpr i32 most_modes_in_one_column = 19;
constexpr i32 columns_of_a_long_list = 3;
constexpr u32 longest_input = 4;

bool user_wants_the_list() {
    bios_console_write(
        "Press <ENTER> to see video modes available, <SPACE> to continue, or wait 30 sec\n");
    flush_keys();
    for (;;) {
        const u8 key = read_key_timeout();
        if (key == enter_key) {
            return true;
        }
        if (key == ' ' || key == 0) {
            return false;
        }
        bios_console_put_char('\a');
    }
}

// The keys run from '0' to '9' and from 'a' to 'z'. Later modes have none.
char key_of(i32 menu_index) {
    if (menu_index < 10) {
        return '0' + menu_index;
    }
    const i32 letter = 'a' + menu_index - 10;
    return letter <= 'z' ? letter : ' ';
}

void print_item(char key, const mode_entry& mode, const char* driver_name) {
    char resolution[sizeof "65535x65535"];
    if (mode.depth != 0) {
        sprintf(resolution, "%dx%d", mode.y, mode.depth);
    } else {
        sprintf(resolution, "%d", mode.y);
    }
    const u16 identifier = mode.number != 0 ? mode.number : mode.resolution_code();
    printf("%c %03X %4dx%-7s %-6s", key, identifier, mode.x, resolution, driver_name);
}

i32 columns_of_the_list() {
    i32 total = 0;
    for (const video_driver& driver : video_driver_table) {
        total += driver.mode_count;
    }
    return total > most_modes_in_one_column ? columns_of_a_long_list : 1;
}

void print_mode_list() {
    const i32 columns = columns_of_the_list();
    for (i32 column = 0; column < columns; ++column) {
        bios_console_write("Mode: Resolution:  Type: ");
    }
    bios_console_put_char('\n');

    i32 printed = 0;
    for (const video_driver& driver : video_driver_table) {
        for (const mode_entry& mode : driver.listed_modes()) {
            if (!mode.shown()) {
                continue;
            }
            print_item(key_of(printed), mode, driver.name);
            if (++printed % columns == 0) {
                bios_console_put_char('\n');
            }
        }
    }
    if (printed % columns != 0) {
        bios_console_put_char('\n');
    }
}

bool is_letter_or_digit(u8 key) {
    const u8 letter = key | lower_case_bit;
    return is_decimal_digit(key) || (letter >= 'a' && letter <= 'z');
}

// Hexadecimal, but the letters count on up to 'z', so that a key of the list gives its index.
constexpr u32 fold(const char* text, u32 length) {
    u32 value = 0;
    for (u32 i = 0; i < length; ++i) {
        const char c = text[i] | lower_case_bit;
        value = value * 16 + (c <= '9' ? c - '0' : c - 'a' + 10);
    }
    return value;
}

constexpr u32 scan_word = fold("scan", 4);

// The folded line; vmode_keep for an empty one.
u32 read_choice() {
    char line[longest_input];
    u32 length = 0;
    for (u8 key = read_key(); key != enter_key; key = read_key()) {
        if (key == backspace_key && length != 0) {
            bios_console_write("\b \b");
            --length;
        } else if (is_letter_or_digit(key) && length != longest_input) {
            line[length++] = key;
            bios_console_put_char(key);
        }
    }
    bios_console_put_char('\n');
    return length != 0 ? fold(line, length) : vmode_keep;
}

} // namespace

u16 ask_for_video_mode() {
    if (!user_wants_the_list()) {
        return vmode_keep;
    }
    for (;;) {
        print_mode_list();
        bios_console_write("Enter a video mode or \"scan\" to scan for additional modes: ");
        if (const u32 choice = read_choice(); choice != scan_word) {
            return choice;
        }
        probe_video_drivers(true);
    }
}

} // namespace orvex
