#pragma once

#include "header/image_layout.hpp"
#include "orvex/loader_header.hpp"

namespace orvex {

// The loader_header as the image file carries it.
loader_header make_loader_header(const boot_code& code, const image_layout& layout,
                                 u32 required_memory_size);

} // namespace orvex
