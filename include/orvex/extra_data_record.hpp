// The chain that carries what has no room in the boot_info_page. It starts at extra_data_list.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

enum class extra_data_kind : u32 {
    memory_map_extension = 1, // the memory_map_entry records that follow the page's 128
    pci_rom = 3,
};

struct [[gnu::packed]] extra_data_record {
    u64 next_record; // 0 ends the chain
    extra_data_kind record_type;
    u32 record_length; // of record_data

    u8* record_data() { return reinterpret_cast<u8*>(this + 1); }
    const u8* record_data() const { return reinterpret_cast<const u8*>(this + 1); }
};
static_assert(sizeof(extra_data_record) == 16);

} // namespace orvex
