// Requests to the PC BIOS.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

enum class bios_service : u8 {
    video = 0x10,
    system = 0x15,
    keyboard = 0x16,
    clock = 0x1a,
};

// In the order of POPAL, and then of the other pops of bios_call.
struct register_image {
    static constexpr u32 carry_flag = 1U << 0;
    static constexpr u32 zero_flag = 1U << 6;

    u32 edi, esi, ebp, esp_slot, ebx, edx, ecx, eax;
    u16 gs, fs, es, ds;
    u32 eflags;

    u16 ax() const { return eax; }
    u16 bx() const { return ebx; }
    u16 cx() const { return ecx; }
    u16 dx() const { return edx; }
    u8 al() const { return eax; }
    u8 bl() const { return ebx; }
    u8 cl() const { return ecx; }
    u8 dl() const { return edx; }
    u8 bh() const { return ebx >> 8; }
    u8 ch() const { return ecx >> 8; }
    u8 dh() const { return edx >> 8; }
    bool carry() const { return (eflags & carry_flag) != 0; }
    bool zero() const { return (eflags & zero_flag) != 0; }
};

// All zero but the segment registers, which are the present ones, and the carry flag: a BIOS that
// ignores a request then seems to refuse it.
void register_image_init(register_image& image);

// Raises the interrupt with the registers of `in`. `out` may be null, or the same record.
extern "C" void bios_call(bios_service vector, const register_image* in, register_image* out);

// Short forms for the many requests that need only these registers.
register_image bios_query(bios_service vector, u16 ax, u16 bx = 0);
void bios_command(bios_service vector, u16 ax, u16 bx = 0, u16 cx = 0, u16 dx = 0);

} // namespace orvex
