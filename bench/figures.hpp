#pragma once

#include <span>

#include "orvex/types.hpp"

namespace orvex::bench {

// Prints what it costs to pack, to carry and to unpack a kernel made of the corpus.
void print_image_figures(std::span<const u8> corpus);

// Our decoder's time over liblzma's, on the compressed corpus.
double measure_decoder(std::span<const u8> corpus);

} // namespace orvex::bench
