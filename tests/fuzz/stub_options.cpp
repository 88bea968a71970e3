// Any bytes as a command line, and as the number lists that options may hold.
#include <algorithm>
#include <vector>

#include "tests/fuzz/require.hpp"
#include "uefi/options/option_numbers.hpp"
#include "uefi/options/options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const orvex::u8* data, std::size_t size) {
    using namespace orvex;
    std::vector<char> line(size + 1);
    std::copy_n(data, size, line.begin());

    i32 values[8];
    const char* end = parse_int_list(line.data(), std::size(values), values);
    fuzz::require(end <= &line.back() && values[0] < std::ssize(values), "a list stays in bounds");
    parse_size_with_suffix(line.data(), &end);
    fuzz::require(end <= &line.back(), "a size stays in bounds");

    apply_stub_options(line.data());
    return 0;
}
