#include "tests/rig/image.hpp"

#include "mkimage/files.hpp"

namespace orvex::rig {

image::image(const path& kernel, const arguments& options) {
    const path output = scratch_directory() / "boot.img";
    must_run(arguments{built("orvex-mkimage"), kernel, "-o", output} + options);
    contents = read_file(output);
}

} // namespace orvex::rig
