// Any bytes as the load options: unwrapped, turned into a command line, searched for files, and
// parsed as the stub's options.
#include <string>
#include <vector>

#include "lib/format.hpp"
#include "lib/string.hpp"
#include "orvex/loader_header.hpp"
#include "tests/fuzz/require.hpp"
#include "uefi/options/load_options.hpp"
#include "uefi/options/options.hpp"

namespace orvex::fuzz {
namespace {

void check_command_line(std::span<const u8> text) {
    const u32 length = command_line_length(text);
    require(length <= longest_command_line, "the line is within its limit");

    std::vector<char> line(length + 1);
    snprintf(line.data(), line.size(), "%.*ls", length, text.data());
    // A lone high surrogate is measured as U+FFFD, but left out if it ends the line.
    const u32 lost = length - strlen(line.data());
    require(lost == 0 || lost == 3, "the conversion gives the length that was measured");
    apply_stub_options(line.data());
}

void check_file_names(std::span<const u8> text) {
    constexpr std::u16string_view option = u"initrd=";
    file_name name;
    for (auto before = text; take_file_name(text, option.data(), 2 * option.size(), name);) {
        require(text.size() < before.size(), "the search moves on");
        require(std::u16string_view(name).size() <= longest_file_name, "a name is terminated");
        before = text;
    }
}

void check(std::span<const u8> options) {
    // A leading 0xff is dropped, which leaves the rest at an odd address.
    if (!options.empty() && options.front() == 0xff) {
        options = options.subspan(1);
    }
    unwrap_load_option(options);
    check_command_line(options);
    check_file_names(options);
}

} // namespace
} // namespace orvex::fuzz

extern "C" int LLVMFuzzerTestOneInput(const orvex::u8* data, std::size_t size) {
    orvex::fuzz::check({data, size});
    return 0;
}
