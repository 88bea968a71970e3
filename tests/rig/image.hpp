// An image as the real tool makes it, to look at, to tamper with and to boot.
#pragma once

#include "orvex/loader_header.hpp"
#include "tests/rig/process.hpp"

namespace orvex::rig {

class image {
public:
    explicit image(const path& kernel, const arguments& options = {});

    loader_header& header() {
        return *reinterpret_cast<loader_header*>(&contents.at(loader_header_offset));
    }
    std::span<u8> setup_area() {
        return std::span(contents).first((header().setup_sector_count + 1) * 512);
    }
    std::span<u8> protected_part() { return std::span(contents).subspan(setup_area().size()); }
    std::span<u8> payload() {
        return protected_part().subspan(header().payload_start, header().payload_size);
    }

    // Makes the stream begin with a match, which has nothing to repeat.
    void corrupt_payload();

    // The contents as they are now.
    path file() const { return scratch_file("boot.img", contents); }

    bytes contents;
};

} // namespace orvex::rig
