#pragma once

#include "orvex/types.hpp"

namespace orvex {

// A GUID as UEFI keeps it in memory.
struct guid {
    u32 time_low;
    u16 time_middle;
    u16 time_high;
    u8 tail[8];

    friend constexpr bool operator==(const guid&, const guid&) = default;
};
static_assert(sizeof(guid) == 16);

} // namespace orvex
