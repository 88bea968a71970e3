// What a kernel finds after a UEFI boot, read by plain offsets from any machine that has halted in
// it.
#pragma once

#include <compare>

#include "tests/rig/machine.hpp"

namespace orvex::rig {

// GUIDs are kept in their written form.
using guid_text = std::string;
guid_text read_guid(machine& memory, u32 address);
bytes guid_bytes(const guid_text& text);

inline const guid_text memory_map_table = "800f683f-d08b-423a-a293-965c3c6fe2b4";
inline const guid_text initrd_table = "5568e427-68fc-4f3d-ac74-ca555231cc68";
inline const guid_text seed_table = "1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b";
inline const guid_text event_log_table = "adaf39da-f27f-492c-8c3d-3659d27baa27";
inline const guid_text global_variables = "8be4df61-93ca-11d2-aa0d-00e098032b8c";

// 0 if there is none.
u32 config_table(machine& kernel, const guid_text& vendor);

struct extra_record {
    u32 address;
    u32 type;
    bytes data;
};
std::vector<extra_record> extra_records(machine& kernel);

struct range {
    u64 base;
    u64 length;
    u32 type;

    auto operator<=>(const range&) const = default;
};
std::ostream& operator<<(std::ostream& out, const range& shown);

// The page's records, then those of the extension.
std::vector<range> memory_map(machine& kernel);

std::string command_line(machine& kernel);
bytes initrd(machine& kernel);

// Empty without their tables.
bytes random_seed(machine& kernel);
bytes event_log(machine& kernel);

} // namespace orvex::rig
