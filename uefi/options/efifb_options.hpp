// The graphics mode that the command line asks for.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

enum class mode_request_kind : u32 {
    none,
    mode_number, // "mode=3"
    resolution,  // "1024x768", and with "-rgb", "-bgr" or a depth like "-24"
    largest,     // "auto"
    list,        // "list"
};

constexpr i32 any_pixel_order = -1;
constexpr u8 any_depth = 0;

struct mode_request {
    mode_request_kind request_kind;
    u32 mode_or_width;
    u32 request_height;
    i32 pixel_order; // a PixelFormat
    u8 request_depth;
};

extern mode_request efifb_request;

// Takes what follows "video=efifb:". Of its elements the last one that makes sense wins.
void parse_efifb_options(const char* list);

} // namespace orvex
