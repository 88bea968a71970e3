#include "uefi/options/load_options.hpp"

#include <utility>

#include "lib/memory.hpp"
#include "lib/unicode.hpp"
#include "orvex/loader_header.hpp"
#include "uefi/abi/device_path.hpp"
#include "uefi/byte_reader.hpp"
#include "uefi/log.hpp"
#include "uefi/options/character_class.hpp"

namespace orvex {

bool quirk_warned_descriptor;
bool quirk_warned_optional_data;

namespace {

constexpr u32 plausible_attributes = LOAD_OPTION_ACTIVE | LOAD_OPTION_HIDDEN | LOAD_OPTION_CATEGORY;
constexpr u8 node_type_mask = 0x7f;
constexpr char16_t last_ascii = 0x7f;

bool skip_description(byte_reader& option) {
    for (char16_t unit; option.take(unit);) {
        if (unit == 0) {
            return true;
        }
    }
    return false;
}

// False unless the path ends exactly where its announced length does.
bool skip_path_list(byte_reader& option, u32 length) {
    u32 walked = 0;
    EFI_DEVICE_PATH_PROTOCOL node;
    while (option.peek(node) && node.Length >= sizeof node && option.skip(node.Length)) {
        walked += node.Length;
        if ((node.Type & node_type_mask) == END_DEVICE_PATH_TYPE &&
            node.SubType == END_ENTIRE_DEVICE_PATH_SUBTYPE) {
            return walked == length;
        }
    }
    return false;
}

// Takes the next character of the line, or gives 0 at its end. A surrogate without its partner is
// given as it is: it gets room for the U+FFFD that may replace it, which has the same length.
char32_t take_line_character(byte_reader& text) {
    char16_t unit;
    if (!text.take(unit) || unit == '\n') {
        return 0;
    }
    if (unicode::is_high_surrogate(unit)) {
        char16_t next;
        if (!text.peek(next)) {
            return 0;
        }
        if (unicode::is_low_surrogate(next)) {
            text.skip(sizeof next);
            return unicode::join_surrogates(unit, next);
        }
    }
    return unit;
}

// An option that nothing follows does not count.
bool skip_past_option(byte_reader& text, const char16_t* option, u32 option_bytes) {
    for (; text.rest().size() >= option_bytes + sizeof(char16_t); text.skip(sizeof(char16_t))) {
        if (!bytes_differ(text.rest().data(), option, option_bytes)) {
            return text.skip(option_bytes);
        }
    }
    return false;
}

} // namespace

void unwrap_load_option(std::span<const u8>& options) {
    byte_reader option(options);
    EFI_LOAD_OPTION head;
    if (!option.take(head) || (head.Attributes & ~plausible_attributes) != 0 ||
        !skip_description(option) || !skip_path_list(option, head.FilePathListLength)) {
        return;
    }
    if (!std::exchange(quirk_warned_descriptor, true)) {
        stub_log(STUB_WARNING "[Firmware Bug]: LoadOptions is an EFI_LOAD_OPTION descriptor\n");
    }
    if (!std::exchange(quirk_warned_optional_data, true)) {
        stub_log(STUB_WARNING "[Firmware Bug]: Using OptionalData as a workaround\n");
    }
    options = option.rest().empty() ? std::span<const u8>() : option.rest();
}

u32 command_line_length(std::span<const u8> text) {
    byte_reader line(text);
    u32 length = 0;
    u32 safe_cut = 0;
    bool quoted = false;
    while (const char32_t c = take_line_character(line)) {
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted && c <= last_ascii && is_white_space(c)) {
            safe_cut = length;
        }
        length += unicode::utf8_length(c);
        if (length > longest_command_line) {
            stub_log(STUB_ERROR "Command line is too long: truncated to %d bytes\n", safe_cut);
            return safe_cut;
        }
    }
    return length;
}

bool take_file_name(std::span<const u8>& text, const char16_t* option, u32 option_bytes,
                    file_name& name) {
    byte_reader item(text);
    if (!skip_past_option(item, option, option_bytes)) {
        return false;
    }
    u32 length = 0;
    char16_t unit;
    while (length < longest_file_name && item.take(unit) && unit != 0 && unit != ' ' &&
           unit != '\n') {
        if (length != 0 || (unit != '\\' && unit != '/')) {
            name[length++] = unit;
        }
    }
    name[length] = 0;
    text = item.rest();
    return true;
}

} // namespace orvex
