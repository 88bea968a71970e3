// Alone in its file, so that the compiler cannot carry the zeros into the code that reads them.
#include "extract/layout.hpp"

namespace orvex {

[[gnu::section(".rodata.built_in_sizes")]] const kernel_sizes built_in_sizes{};

} // namespace orvex
