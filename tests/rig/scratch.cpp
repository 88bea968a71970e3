/*
 * Hands out numbered directories below one temporary root, which is created at the first request
 * and removed with its contents when the process exits normally.
 */
#include "tests/rig/scratch.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace orvex::rig {
namespace {

struct scratch_root {
    std::string directory = std::filesystem::temp_directory_path() / "orvex-XXXXXX";
    int used = 0;

    scratch_root() {
        // mkdtemp replaces the X's in place, so afterwards the string holds the real name.
        if (mkdtemp(directory.data()) == nullptr) {
            throw std::runtime_error("cannot create " + directory);
        }
    }
    ~scratch_root() {
        // The overload with an error code reports failure without throwing, which a destructor
        // must not do.
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }
};

} // namespace

path scratch_directory() {
    static scratch_root root;
    path directory = path(root.directory) / std::to_string(root.used++);
    create_directory(directory);
    return directory;
}

path scratch_file(const std::string& name, std::span<const u8> contents) {
    return scratch_file(name, std::string(contents.begin(), contents.end()));
}

path scratch_file(const std::string& name, const std::string& text) {
    path file = scratch_directory() / name;
    std::ofstream(file, std::ios::binary) << text;
    return file;
}

std::string read_text(const path& file) {
    std::ostringstream text;
    // A file that is missing or empty yields an empty string, not an error, so a log can be polled
    // before its program has created it.
    text << std::ifstream(file, std::ios::binary).rdbuf();
    return text.str();
}

bytes random_bytes(std::size_t count, u32 seed) {
    bytes result(count);
    // Each 32-bit result is cut to its low byte.
    std::ranges::generate(result, std::mt19937(seed));
    return result;
}

} // namespace orvex::rig
