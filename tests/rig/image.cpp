/*
 * Runs the built orvex-mkimage on a kernel and keeps the resulting image in memory, where a test
 * can inspect or change it before booting.
 */
#include "tests/rig/image.hpp"

#include <algorithm>

#include "mkimage/files.hpp"

namespace orvex::rig {

image::image(const path& kernel, const arguments& options) {
    const path output = scratch_directory() / "boot.img";
    must_run(arguments{built("orvex-mkimage"), kernel, "-o", output} + options);
    contents = read_file(output);
}

void image::corrupt_payload() {
    constexpr u32 first_code_byte = 14;
    std::ranges::fill(payload().subspan(first_code_byte, 8), 0xff);
}

} // namespace orvex::rig
