// A display adapter and its BIOS, for the scripted_pc. It shares no declaration with the setup.
#pragma once

#include <map>

#include "tests/rig/emulator.hpp"
#include "tests/setup/bios_registers.hpp"

namespace orvex::rig {

enum class adapter_kind { cga, monochrome, ega, vga };

struct bios_mode {
    u16 columns = 80;
    u16 rows = 25;
    u8 attribute_mode_control = 0x0c;
    u8 graphics_miscellaneous = 0x0e;
    u8 cursor_low = 0;
    std::optional<u8> reported_as;
};

struct vbe_mode {
    u16 number;
    u16 x = 640;
    u16 y = 480;
    u8 depth = 16;
    u16 attributes = 0x9b;
    u8 memory_model = 6;
    u8 planes = 1;
};

constexpr vbe_mode vbe_text_mode(u16 number, u16 columns, u16 rows) {
    return {number, columns, rows, 4, 0x0f, 0};
}

class scripted_adapter {
public:
    static constexpr u32 rom = 0xc0000;

    explicit scripted_adapter(emulator& cpu) : cpu_(cpu) {}

    adapter_kind kind = adapter_kind::vga;
    std::map<u8, bios_mode> bios_modes = {{3, {}}, {7, {}}}; // any other is ignored
    u8 first_mode = 3;                                       // 7 on a monochrome adapter
    u16 cursor = 0x1846;
    u16 cursor_shape = 0x0607;

    std::vector<vbe_mode> vbe_modes; // none: no VBE
    u16 vbe_version = 0x0300;
    u32 vbe_capabilities = 0;
    u16 vbe_list_offset = 0x100; // in the ROM; an end mark follows if the segment has room

    // Shows a screen in which the cell at index i holds first_screen_cell(i).
    void power_on();
    static u16 first_screen_cell(u32 index) { return 0x8000 + index; }
    static constexpr u16 cleared_cell = 0x0700; // after a mode set

    u32 text_base() const { return mode_ == 7 ? 0xb0000 : 0xb8000; }

    void serve(bios_registers& r);
    std::optional<u8> read_port(u16 port);
    void write_port(u16 port, u8 value) { selected_[port] = value; }

private:
    void set_mode(u8 mode, const bios_mode& description);
    bool serve_vbe(bios_registers& r);
    void describe_controller(u32 block);
    void describe_mode(u32 block, const vbe_mode& mode);

    emulator& cpu_;
    u8 mode_ = 0;
    bios_mode present_;
    std::map<u16, u8> selected_;
};

} // namespace orvex::rig
