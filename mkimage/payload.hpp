#pragma once

#include "mkimage/kernel.hpp"

namespace orvex {

// What the decoder is to produce: an ELF file of nothing but the loaded bytes, then the
// relocation_list.
//
// Behind its headers the file is a picture of the kernel in memory, gaps included. So each segment
// moves downwards by the size of the headers, and can reach neither a later segment nor the list.
std::vector<u8> lay_out_payload(const kernel& kernel);

} // namespace orvex
