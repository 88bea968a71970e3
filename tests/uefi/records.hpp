// Firmware records for tests, put together field by field.
#pragma once

#include <algorithm>

#include "tests/rig/scratch.hpp"

namespace orvex::rig {

// Each field is a range of bytes or an integer of its own width.
bytes packed(const auto&... fields) {
    bytes all;
    const auto append = [&](const auto& field) {
        if constexpr (std::is_integral_v<std::remove_cvref_t<decltype(field)>>) {
            for (u32 i = 0; i < sizeof field; ++i) {
                all.push_back(static_cast<u64>(field) >> 8 * i);
            }
        } else {
            all.insert(all.end(), field.begin(), field.end());
        }
    };
    (append(fields), ...);
    return all;
}

inline bool contains(const bytes& haystack, std::span<const u8> needle) {
    return std::search(haystack.begin(), haystack.end(), needle.begin(), needle.end()) !=
           haystack.end();
}

// Without a NUL.
inline bytes utf16(const std::u16string& text) {
    const auto* first = reinterpret_cast<const u8*>(text.data());
    return {first, first + 2 * text.size()};
}

inline bytes path_node(u8 type, u8 subtype, const bytes& data = {}) {
    return packed(type, subtype, static_cast<u16>(4 + data.size()), data);
}

inline const bytes end_of_path = path_node(0x7f, 0xff);

inline bytes load_option(const bytes& optional_data, u32 attributes = 1,
                         const bytes& path = packed(path_node(1, 1, {0, 5}), end_of_path)) {
    return packed(attributes, static_cast<u16>(path.size()), utf16(u"Orvex"), u16{0}, path,
                  optional_data);
}

constexpr u16 sha1 = 0x04;
constexpr u16 sha256 = 0x0b;

inline bytes tcg_1_2_event(u32 type, const bytes& data) {
    return packed(u32{0}, type, bytes(20), static_cast<u32>(data.size()), data);
}

// The first event of a crypto-agile log with SHA-1 and SHA-256 digests: 69 bytes.
inline bytes spec_id_event() {
    return tcg_1_2_event(3, packed(std::string("Spec ID Event03"), bytes(9), u32{2}, sha1, u16{20},
                                   sha256, u16{32}, u8{0}));
}

// 72 bytes and the data.
inline bytes agile_event(u32 type, u32 data_size, u16 second_algorithm = sha256) {
    return packed(u32{9}, type, u32{2}, sha1, bytes(20, 1), second_algorithm, bytes(32, 2),
                  data_size, bytes(data_size, 3));
}

inline bytes final_events(u64 count, const bytes& events) {
    return packed(u64{1}, count, events);
}

} // namespace orvex::rig
