// Boot code only in that it travels with it: loaders and tools find it through image_info_offset.
#include "orvex/types.hpp"

namespace orvex {

struct image_info {
    u32 image_info_magic;
    u32 image_info_header_size;
    u32 image_info_total_size;
    u32 image_info_type_limit;
};

extern "C" [[gnu::section(".rodata.image_info_block")]] const image_info image_info_block{
    .image_info_magic = four_characters("OrTP"),
    .image_info_header_size = sizeof(image_info),
    .image_info_total_size = sizeof(image_info),
    .image_info_type_limit = 0x80000009,
};

} // namespace orvex
