// Files that last as long as the test process.
#pragma once

#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "orvex/types.hpp"

namespace orvex::rig {

using bytes = std::vector<u8>;
using path = std::filesystem::path;

// A new, empty directory.
path scratch_directory();

// A new file of this name, in a directory of its own.
path scratch_file(const std::string& name, std::span<const u8> contents);
path scratch_file(const std::string& name, const std::string& text);

std::string read_text(const path& file);

// Something that the build made, by its file name.
inline path built(const std::string& name) {
    return path(ORVEX_BUILD_DIRECTORY) / name;
}

// Incompressible, and the same for the same seed.
bytes random_bytes(std::size_t count, u32 seed = 1);

} // namespace orvex::rig
