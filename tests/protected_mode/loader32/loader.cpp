// A 32-bit loader, itself started by QEMU as a Multiboot kernel. The image is its one module, and
// the module's text is "PATH LOAD-ADDRESS COMMAND-LINE".
#include "lib/memory.hpp"
#include "lib/number.hpp"
#include "lib/string.hpp"
#include "lib/unaligned.hpp"
#include "orvex/boot_info_page.hpp"

namespace orvex {

struct multiboot_module {
    const u8* start;
    const u8* end;
    const char* text;
};

struct [[gnu::packed]] multiboot_range {
    u32 size;
    memory_map_entry range;
};

struct multiboot_info {
    u32 before_modules[6];
    const multiboot_module* module;
    u32 symbols[4];
    u32 map_bytes;
    const multiboot_range* map;
};

extern "C" [[noreturn]] void enter(u32 address, boot_info_page* page);

extern "C" void load_image(const multiboot_info& info) {
    static boot_info_page page;
    const u8* const image = info.module->start;
    const char* text = strchr(info.module->text, ' ') + 1;
    const u32 address = parse_u64_prefix(text, &text, 0);

    page.header = load<loader_header>(image + loader_header_offset);
    page.header.command_line_address = address_of(text + 1);
    page.video.text_columns = 80;
    page.video.text_rows = 25;
    page.video.cursor_row = 24;
    for (u32 i = 0; i < info.map_bytes / sizeof(multiboot_range); ++i) {
        page.memory_map[page.memory_map_count++] = info.map[i].range;
    }

    // Memory is rarely zero on a real machine.
    const u32 low = page.header.preferred_load_address;
    memset(pointer_to<u8>(address > low ? address : low), 0xa5,
           page.header.required_memory_size + page.header.load_alignment);

    memcpy(pointer_to<u8>(address), image + (page.header.setup_sector_count + 1) * 512,
           page.header.protected_part_paragraphs * 16);

    // For the benchmark, which counts instructions from here to the kernel.
    store<u64>(page.kept_block_058, __builtin_ia32_rdtsc());
    enter(address, &page);
}

} // namespace orvex
