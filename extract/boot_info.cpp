/*
 * Keeps the pointer to the page in use, reduces a page to a fixed set of its fields, and runs
 * option searches on the page's command line. The searches go through active_boot_info, so it must
 * be set before them.
 */
#include "extract/boot_info.hpp"

#include "lib/assembly_constants.h"
#include "lib/memory.hpp"
#include "lib/option_search.hpp"

namespace orvex {

boot_info_page* active_boot_info;

namespace {

struct byte_range {
    u32 offset;
    u32 length;
};

#define FIELD(name)                                                                                \
    { offsetof(boot_info_page, name), sizeof(boot_info_page::name) }

// Whatever is not listed here comes back as zero, so a field that must survive the clean-up needs
// an entry.
[[gnu::section(".rodata.keep_ranges")]] const byte_range boot_info_keep_ranges[] = {
    FIELD(video),
    FIELD(kept_block_040),
    FIELD(kept_block_058),
    FIELD(speedstep),
    FIELD(kept_block_080),
    FIELD(kept_block_090),
    FIELD(kept_block_0a0),
    FIELD(kept_block_0b0),
    FIELD(efi_handoff),
    FIELD(e801_memory_kb),
    FIELD(startup_stack_word),
    FIELD(memory_map_count),
    FIELD(kept_byte_1e9),
    FIELD(kept_byte_1ea),
    FIELD(kept_block_290),
    FIELD(secure_boot_state),
    FIELD(header),
    FIELD(memory_map),
    FIELD(kept_block_d00),
    FIELD(kept_word_13c),
};

#undef FIELD

u8 boot_info_scratch[sizeof(boot_info_page)];

// The option searches read the command line through this callback, which treats base plus offset
// as a plain address.
char read_flat(u32 base, u16 offset) {
    return *pointer_to<const char>(base + offset);
}

} // namespace

void sanitise_boot_info(boot_info_page& page) {
    // A zero sentinel shows that the loader did clear the page, which is then left as it is.
    if (page.boot_info_sentinel == 0) {
        return;
    }
    // The gaps between the ranges take their zeros from here. The page is overwritten only once
    // all the ranges have been saved.
    memset(boot_info_scratch, 0, sizeof boot_info_scratch);
    for (const auto [offset, length] : boot_info_keep_ranges) {
        memcpy(boot_info_scratch + offset, reinterpret_cast<const u8*>(&page) + offset, length);
    }
    memcpy(&page, boot_info_scratch, sizeof page);
}

u32 cmdline_address() {
    return active_boot_info->header.command_line_address;
}

i32 find_option_word(const char* word) {
    return option_word_lookup(cmdline_address(), word, read_flat);
}

i32 find_option_value(const char* key, char* buf, u32 size) {
    return option_value_lookup(cmdline_address(), key, buf, size, read_flat);
}

} // namespace orvex
