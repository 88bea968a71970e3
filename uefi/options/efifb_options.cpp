#include "uefi/options/efifb_options.hpp"

#include "lib/number.hpp"
#include "lib/string.hpp"
#include "uefi/abi/pixel_format.hpp"
#include "uefi/options/tokens.hpp"

namespace orvex {

mode_request efifb_request;

namespace {

bool take_decimal(const char*& text, u32& value) {
    if (!is_decimal_digit(*text)) {
        return false;
    }
    value = parse_u64_prefix(text, &text, 10);
    return true;
}

void parse_mode_number(const char* text) {
    const u32 number = parse_u64_prefix(text, &text, 0);
    if (is_element_end(*text)) {
        efifb_request.request_kind = mode_request_kind::mode_number;
        efifb_request.mode_or_width = number;
    }
}

void parse_resolution(const char* text) {
    u32 width;
    u32 height;
    if (!take_decimal(text, width) || !take_prefix(text, "x") || !take_decimal(text, height)) {
        return;
    }
    i32 order = any_pixel_order;
    u32 depth = any_depth;
    if (take_prefix(text, "-rgb")) {
        order = PixelRedGreenBlueReserved8BitPerColor;
    } else if (take_prefix(text, "-bgr")) {
        order = PixelBlueGreenRedReserved8BitPerColor;
    } else if (take_prefix(text, "-") && !take_decimal(text, depth)) {
        return;
    }
    if (is_element_end(*text)) {
        efifb_request = {mode_request_kind::resolution, width, height, order,
                         static_cast<u8>(depth)};
    }
}

} // namespace

void parse_efifb_options(const char* list) {
    for (; *list != '\0'; list = next_element(list)) {
        if (take_prefix(list, "mode=")) {
            parse_mode_number(list);
        } else if (element_is(list, "auto")) {
            efifb_request.request_kind = mode_request_kind::largest;
        } else if (element_is(list, "list")) {
            efifb_request.request_kind = mode_request_kind::list;
        } else {
            parse_resolution(list);
        }
    }
}

} // namespace orvex
