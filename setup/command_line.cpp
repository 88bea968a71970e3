#include "setup/command_line.hpp"

#include "lib/option_search.hpp"
#include "setup/boot_info.hpp"
#include "setup/segments.hpp"

namespace orvex {
namespace {

constexpr u32 highest_reachable_line = 0xfffff;

char read_through_segment(u32 base, u16 offset) {
    return far_ptr<char>{offset, static_cast<u16>(base / paragraph_size)}.read();
}

} // namespace

bool command_line_may_hold(const char* word) {
    const u32 line = setup_boot_info.header.command_line_address;
    return line > highest_reachable_line ||
           option_word_lookup(line, word, read_through_segment) != 0;
}

bool read_option_value(const char* key, std::span<char> value) {
    const u32 line = setup_boot_info.header.command_line_address;
    return line <= highest_reachable_line &&
           option_value_lookup(line, key, value.data(), value.size(), read_through_segment) > 0;
}

} // namespace orvex
