#include "uefi/log.hpp"

#include <bit>

#include "lib/format.hpp"
#include "lib/unicode.hpp"
#include "uefi/options/options.hpp"
#include "uefi/services/console.hpp"

namespace orvex {
namespace {

constexpr char marker = 0x01;
constexpr char no_level = 'c'; // in place of a level: no prefix and no filter
constexpr u32 marker_length = 2;
constexpr u32 longest_message = 255;

constexpr u32 chunk_units = 126;
constexpr u32 most_units_per_character = 2; // CR and LF, or a surrogate pair

// Takes a valid UTF-8 sequence, or else one byte.
char32_t take_character(const char*& text) {
    const u8 lead = *text++;
    const u32 length = std::countl_one(lead);
    if (length < 2 || length > 4) {
        return lead;
    }
    char32_t c = lead & 0x7f >> length;
    const char* next = text;
    for (u32 i = 1; i < length; ++i) {
        const u8 byte = *next++;
        if ((byte & ~unicode::continuation_mask) != unicode::continuation_mark) {
            return lead;
        }
        c = c << unicode::continuation_bits | (byte & unicode::continuation_mask);
    }
    if (c > unicode::last_character || unicode::is_surrogate(c) ||
        unicode::utf8_length(c) != length) {
        return lead;
    }
    text = next;
    return c;
}

} // namespace

void con_out_write_utf8(const char* text) {
    char16_t chunk[chunk_units + most_units_per_character + 1];
    u32 pending = 0;
    while (*text != '\0') {
        const char32_t c = take_character(text);
        if (c == '\n') {
            chunk[pending++] = '\r';
        }
        if (c < unicode::first_paired) {
            chunk[pending++] = c;
        } else {
            chunk[pending++] = unicode::high_surrogate_of(c);
            chunk[pending++] = unicode::low_surrogate_of(c);
        }
        if (*text == '\0' || pending >= chunk_units) {
            chunk[pending] = 0;
            con_out_write_utf16(chunk);
            pending = 0;
        }
    }
}

void stub_log(const char* format, ...) {
    const char level = format[0] == marker ? format[1] : '\0';
    if (level >= '0' && level <= '7') {
        if (level - '0' >= stub_log_level) {
            return;
        }
        con_out_write_utf8("EFI stub: ");
        format += marker_length;
    } else if (level == no_level) {
        format += marker_length;
    }

    char text[longest_message + 1];
    va_list args;
    va_start(args, format);
    const u32 length = vsnprintf(text, sizeof text, format, args);
    va_end(args);

    con_out_write_utf8(text);
    if (length > longest_message) {
        con_out_write_utf8("[Message truncated]\n");
    }
}

} // namespace orvex
