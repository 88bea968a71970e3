#include "mkimage/embedded_boot_code.hpp"

#include "mkimage/elf_file.hpp"

namespace orvex {

struct embedded_file {
    const u8* begin;
    const u8* end;
};
extern "C" const embedded_file setup_elf, protected_part_elf;

namespace {

setup_code read_setup(const elf_file& file) {
    return {
        .bytes = file.contents(file.section_named(".setup")),
        .version_text = file.address_of_symbol("version_text"),
        .zeroed_data_end = file.address_of_symbol("zeroed_data_end"),
    };
}

protected_code read_protected_part(const elf_file& file) {
    const auto& startup = file.section_named(".startup");
    const auto& text = file.section_named(".text");
    const auto& data = file.section_named(".data");
    const auto offset_in = [&](const elf::section_header& section, const char* symbol) {
        return file.address_of_symbol(symbol) - section.sh_addr;
    };
    return {
        .startup = file.contents(startup),
        .continuation = file.contents(file.section_named(".continuation")),
        .text = file.contents(text),
        .data = file.contents(data),
        .startup_memory_size = offset_in(startup, "startup_memory_size"),
        .startup_file_dwords = offset_in(startup, "startup_file_dwords"),
        .startup_end_to_continuation = offset_in(startup, "startup_end_to_continuation"),
        .built_in_sizes = offset_in(text, "built_in_sizes"),
        .image_info_block = offset_in(text, "image_info_block"),
        .pe_image_entry = offset_in(text, "pe_image_entry"),
        .data_memory_size = offset_in(data, "protected_part_end"),
    };
}

} // namespace

boot_code embedded_boot_code() {
    return {
        read_setup(elf_file({setup_elf.begin, setup_elf.end})),
        read_protected_part(elf_file({protected_part_elf.begin, protected_part_elf.end})),
    };
}

} // namespace orvex
