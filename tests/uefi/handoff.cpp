#include "tests/uefi/handoff.hpp"

#include "mkimage/refusal.hpp"

namespace orvex::rig {
namespace {

// Where each byte of a GUID stands in its text.
constexpr int guid_columns[16] = {6, 4, 2, 0, 11, 9, 16, 14, 19, 21, 24, 26, 28, 30, 32, 34};

void append_ranges(std::vector<range>& map, const bytes& records) {
    for (u32 at = 0; at < records.size(); at += 20) {
        map.push_back(
            {load<u64>(&records[at]), load<u64>(&records[at + 8]), load<u32>(&records[at + 16])});
    }
}

bytes counted_table(machine& kernel, const guid_text& vendor, u32 data_offset) {
    const u32 table = config_table(kernel, vendor);
    return table != 0 ? kernel.read(table + data_offset, kernel.read_as<u32>(table)) : bytes();
}

} // namespace

guid_text read_guid(machine& memory, u32 address) {
    const bytes raw = memory.read(address, 16);
    guid_text text(36, '-');
    for (u32 i = 0; i < raw.size(); ++i) {
        text[guid_columns[i]] = "0123456789abcdef"[raw[i] / 16];
        text[guid_columns[i] + 1] = "0123456789abcdef"[raw[i] % 16];
    }
    return text;
}

bytes guid_bytes(const guid_text& text) {
    bytes raw;
    for (const int column : guid_columns) {
        raw.push_back(std::stoi(text.substr(column, 2), nullptr, 16));
    }
    return raw;
}

u32 config_table(machine& kernel, const guid_text& vendor) {
    const u32 system = kernel.page().efi_handoff.handoff_system_table;
    const bytes entries =
        kernel.read(kernel.read_as<u32>(system + 0x44), 20 * kernel.read_as<u32>(system + 0x40));
    for (u32 at = 0; at < entries.size(); at += 20) {
        if (std::ranges::equal(std::span(entries).subspan(at, 16), guid_bytes(vendor))) {
            return load<u32>(&entries[at + 16]);
        }
    }
    return 0;
}

std::vector<extra_record> extra_records(machine& kernel) {
    std::vector<extra_record> records;
    for (u64 at = kernel.page().header.extra_data_list; at != 0; at = kernel.read_as<u64>(at)) {
        if (at > UINT32_MAX || records.size() > 100) {
            throw std::runtime_error("the chain of records goes astray at " + hex(at));
        }
        records.push_back({static_cast<u32>(at), kernel.read_as<u32>(at + 8),
                           kernel.read(at + 16, kernel.read_as<u32>(at + 12))});
    }
    return records;
}

std::ostream& operator<<(std::ostream& out, const range& shown) {
    return out << hex(shown.base) << "+" << hex(shown.length) << ":" << shown.type;
}

std::vector<range> memory_map(machine& kernel) {
    std::vector<range> map;
    append_ranges(map,
                  kernel.read(kernel.registers().esi + 0x2d0, 20 * kernel.page().memory_map_count));
    for (const extra_record& record : extra_records(kernel)) {
        if (record.type == 1) {
            append_ranges(map, record.data);
        }
    }
    return map;
}

std::string command_line(machine& kernel) {
    return kernel.read_string(kernel.page().header.command_line_address);
}

bytes initrd(machine& kernel) {
    const loader_header header = kernel.page().header;
    return header.initrd_size != 0 ? kernel.read(header.initrd_address, header.initrd_size)
                                   : bytes();
}

bytes random_seed(machine& kernel) {
    return counted_table(kernel, seed_table, 4);
}

bytes event_log(machine& kernel) {
    return counted_table(kernel, event_log_table, 9);
}

} // namespace orvex::rig
