#pragma once

#include <optional>

#include "mkimage/elf_file.hpp"
#include "mkimage/kernel.hpp"

namespace orvex {

// The ascending addresses of the words that must change when the kernel moves, taken from a list at
// the end of the file or from the relocation sections. Nothing if the file has neither.
std::optional<std::vector<u32>> find_relocation_list(const elf_file& file, const kernel& kernel);

} // namespace orvex
