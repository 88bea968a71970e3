// A request to the scripted BIOS, which becomes the answer.
#pragma once

#include "orvex/types.hpp"

namespace orvex::rig {

struct bios_registers {
    u32 eax, ebx, ecx, edx, edi;
    u16 es;
    bool carry, zero;

    u8 al() const { return eax; }
    u8 ah() const { return eax >> 8; }
    u32 es_di() const { return es * 16 + edi; }
};

} // namespace orvex::rig
