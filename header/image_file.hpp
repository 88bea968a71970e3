// Joins the boot code and a payload into the image file.
#pragma once

#include <string_view>
#include <vector>

#include "extract/layout.hpp"
#include "header/image_layout.hpp"

namespace orvex {

constexpr u32 version_text_length = 79;

std::vector<u8> assemble_image(const boot_code& code, std::span<const u8> payload_stream,
                               const kernel_sizes& sizes, std::string_view version_text);

} // namespace orvex
