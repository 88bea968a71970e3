// The protected-mode part as its own code sees it. protected_part.ld has the whole picture.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// The offset of the payload_stream: all that lies before it is the 32-bit startup.
constexpr u32 payload_offset = 0x94;

// The stream ends with its decoded length. That is for loaders and tools; the decoder stops short.
constexpr u32 payload_trailer_size = sizeof(u32);

// The numbers that depend on the kernel. They are 0 as linked, and filled in when an image is made.
struct kernel_sizes {
    u32 kernel_memory_size;     // what the kernel and its extraction need from the load address
    u32 kernel_code_size;       // from the load address, in whole pages
    u32 payload_stream_length;  // with the trailer
    u32 kernel_output_length;   // the ELF file and the relocation_list
    u32 relocation_upper_bound; // the end of the file-backed data, from the load address
    u32 protected_part_size;    // in memory
};

extern "C" {
extern const kernel_sizes built_in_sizes;

// In memory only; whoever is entered first clears it.
extern u8 zeroed_data_start[];
extern u8 zeroed_data_end[];

extern u8 protected_part_end[];
}

} // namespace orvex
