#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

inline constexpr guid EFI_RNG_ALGORITHM_RAW = {
    0xe43176d7, 0xb6e8, 0x4827, {0xb7, 0x84, 0x7f, 0xfd, 0xc4, 0xb6, 0x85, 0x61}};

struct EFI_RNG_PROTOCOL {
    static constexpr guid GUID = {
        0x3152bca5, 0xeade, 0x433d, {0x86, 0x2e, 0xc0, 0x1c, 0xdc, 0x29, 0x1f, 0x44}};

    unused_slot GetInfo;
    EFI_STATUS (*GetRNG)(EFI_RNG_PROTOCOL*, const guid* algorithm, u32 bytes, u8* buffer);
};

} // namespace orvex
