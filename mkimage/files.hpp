// Whole files. A failure is a std::system_error or a refusal.
#pragma once

#include <filesystem>
#include <span>
#include <vector>

#include "orvex/types.hpp"

namespace orvex {

std::vector<u8> read_file(const std::filesystem::path& path);

bool is_standard_output(const std::filesystem::path& path);

// Afterwards a regular file at this path holds all of the bytes, or is as it was before. The
// standard output is written to as a stream, whatever it is.
void write_file(const std::filesystem::path& path, std::span<const u8> bytes);

} // namespace orvex
