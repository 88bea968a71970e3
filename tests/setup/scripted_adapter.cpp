/*
 * Plays the display hardware and the video BIOS for the emulated PC. Interrupt calls reach serve,
 * which picks a reply by AH, and port reads come to read_port. Mode changes, whether from
 * power_on, a BIOS call or a VBE call, pass through set_mode, which replaces mode_ and present_,
 * homes the cursor and clears the window. Later answers, the port values and text_base included,
 * follow from that state, so a mode has to be set before the window is filled.
 */
#include "tests/setup/scripted_adapter.hpp"

#include <algorithm>

namespace orvex::rig {
namespace {

constexpr u32 cells_in_window = 0x4000;

void fill_window(emulator& cpu, u32 base, const std::function<u16(u32)>& cell) {
    std::array<u16, cells_in_window> cells{};
    for (u32 i = 0; i < cells_in_window; ++i) {
        cells[i] = cell(i);
    }
    cpu.write_as(base, cells);
}

} // namespace

void scripted_adapter::power_on() {
    // set_mode homes the cursor, so the position that the test chose is put back at the end.
    const u16 first_cursor = cursor;
    const u8 mode = kind == adapter_kind::monochrome ? 7 : first_mode;
    set_mode(mode, bios_modes.at(mode));
    fill_window(cpu_, text_base(), first_screen_cell);
    cursor = first_cursor;
}

void scripted_adapter::set_mode(u8 mode, const bios_mode& description) {
    mode_ = description.reported_as.value_or(mode);
    present_ = description;
    cursor = 0;
    cpu_.write_as<u16>(0x44a, description.columns);
    // Relies on the order of adapter_kind. The byte at 0x484 holds the last row, not the count: 25
    // rows give 24.
    if (kind >= adapter_kind::ega) {
        cpu_.write_as<u8>(0x484, description.rows - 1);
        cpu_.write_as<u16>(0x485, 16);
    }
    static const std::vector<u16> cleared(cells_in_window, cleared_cell);
    cpu_.write(text_base(), {reinterpret_cast<const u8*>(cleared.data()), 2 * cells_in_window});
}

void scripted_adapter::serve(bios_registers& r) {
    switch (r.ah()) {
    case 0x00:
        if (bios_modes.contains(r.al())) {
            set_mode(r.al(), bios_modes.at(r.al()));
        }
        break;
    case 0x02:
        cursor = r.edx;
        break;
    case 0x03:
        r.ecx = cursor_shape;
        r.edx = cursor;
        break;
    case 0x0f:
        r.eax = present_.columns << 8 | mode_;
        break;
    case 0x12:
        if (r.ebx == 0x10 && kind >= adapter_kind::ega) {
            r.ebx = 0x0003;
        }
        break;
    case 0x1a:
        if (kind == adapter_kind::vga) {
            r.eax = 0x1a;
        }
        break;
    case 0x4f:
        if (!vbe_modes.empty()) {
            r.eax = serve_vbe(r) ? 0x004f : 0x014f;
        }
        break;
    default:
        break;
    }
}

bool scripted_adapter::serve_vbe(bios_registers& r) {
    // Function 1 takes the mode from CX, the others from BX less bit 14, the wish for a linear
    // frame buffer: 0x4111 finds mode 0x111.
    const u16 number = r.al() == 0x01 ? r.ecx : r.ebx & ~0x4000;
    const auto mode = std::ranges::find(vbe_modes, number, &vbe_mode::number);
    if ((r.al() == 0x01 || r.al() == 0x02) && mode == vbe_modes.end()) {
        return false;
    }
    switch (r.al()) {
    case 0x00:
        describe_controller(r.es_di());
        break;
    case 0x01:
        describe_mode(r.es_di(), *mode);
        break;
    case 0x02:
        set_mode(0x6a, {.columns = mode->x, .rows = mode->y});
        break;
    case 0x0a:
        r.es = 0xc000;
        r.edi = 0x4321;
        break;
    default:
        break;
    }
    return true;
}

void scripted_adapter::describe_controller(u32 block) {
    cpu_.write(block, bytes(256, 0xee));
    cpu_.write_as(block, four_characters("VESA"));
    cpu_.write_as(block + 0x04, vbe_version);
    cpu_.write_as(block + 0x0a, vbe_capabilities);
    // A far pointer, segment above offset: 0xc0000 << 12 | 0x100 is c000:0100.
    cpu_.write_as<u32>(block + 0x0e, rom << 12 | vbe_list_offset);
    cpu_.write_as<u16>(block + 0x12, 0x80);

    u32 at = rom + vbe_list_offset;
    for (const vbe_mode& mode : vbe_modes) {
        cpu_.write_as(at, mode.number);
        at += 2;
    }
    // A list that ends flush with the segment gets no mark, so its reader has to stop at the limit
    // by itself.
    if (at + 2 <= rom + 0x10000) {
        cpu_.write_as<u16>(at, 0xffff);
    }
}

void scripted_adapter::describe_mode(u32 block, const vbe_mode& mode) {
    if (cpu_.read(block, 256) != bytes(256)) {
        throw std::runtime_error("the mode block was not cleared");
    }
    cpu_.write_as(block, mode.attributes);
    cpu_.write_as<u16>(block + 0x10, 4096);
    cpu_.write_as(block + 0x12, mode.x);
    cpu_.write_as(block + 0x14, mode.y);
    cpu_.write(block + 0x18, bytes{mode.planes, mode.depth, 1, mode.memory_model, 0, 3});
    cpu_.write(block + 0x1f, bytes{5, 11, 6, 5, 4, 1, 2, 15});
    cpu_.write_as<u32>(block + 0x28, 0xe0000000);
}

std::optional<u8> scripted_adapter::read_port(u16 port) {
    // The index was written to the port just below: 0x3d4 for 0x3d5. A port that was not written
    // counts as index 0.
    const u8 index = selected_[port - 1];
    if (port == 0x3cc) {
        // Bit 0 places the CRT controller at 0x3d4 rather than 0x3b4, in step with the choice of
        // port further down.
        return mode_ == 7 ? 0x16 : 0x17;
    }
    if (port == 0x3c1 && index == 0x10) {
        return present_.attribute_mode_control;
    }
    if (port == 0x3cf && index == 0x06) {
        return present_.graphics_miscellaneous;
    }
    if (port == (mode_ == 7 ? 0x3b5 : 0x3d5) && index == 0x0f) {
        return present_.cursor_low;
    }
    return std::nullopt;
}

} // namespace orvex::rig
