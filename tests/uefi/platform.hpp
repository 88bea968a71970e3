// The description of a UEFI machine, for the firmware model to play.
#pragma once

#include <array>
#include <map>
#include <optional>

#include "tests/uefi/records.hpp"

namespace orvex::rig {

namespace status {
constexpr u32 success = 0;
constexpr u32 load_error = 0x80000001;
constexpr u32 invalid_parameter = 0x80000002;
constexpr u32 unsupported = 0x80000003;
constexpr u32 bad_buffer_size = 0x80000004;
constexpr u32 buffer_too_small = 0x80000005;
constexpr u32 device_error = 0x80000007;
constexpr u32 out_of_resources = 0x80000009;
constexpr u32 not_found = 0x8000000e;
} // namespace status

namespace memory_type {
constexpr u32 reserved = 0;
constexpr u32 loader_code = 1;
constexpr u32 loader_data = 2;
constexpr u32 boot_services_data = 4;
constexpr u32 conventional = 7;
constexpr u32 acpi_reclaim = 9;
} // namespace memory_type

struct descriptor {
    u32 type;
    u64 start;
    u64 length;
    u64 attributes = 0;
};

namespace pixels {
constexpr u32 rgb = 0;
constexpr u32 bgr = 1;
constexpr u32 masks = 2;
constexpr u32 blt_only = 3;
} // namespace pixels

// Each scan line has 8 pixels more than are shown.
struct graphics_mode {
    u32 width;
    u32 height;
    u32 format = pixels::bgr;
    std::array<u32, 4> masks{};
};

struct display {
    std::vector<graphics_mode> modes;
    u32 current = 0;
    u64 frame_buffer = 0xc0000000;
    bool shows_console = false;
};

struct uga_screen {
    u32 width;
    u32 height;
    bool on_pci = false;
};

// The nth lies at segment 1, device n, function 2, and has the ids 0x1000 + n and 0x2000 + n.
struct pci_device {
    u32 bus = 0;
    u16 device_class = 0x0200;
    u16 command = 7;
    bytes rom;
    std::optional<u64> claimed_rom_size;
    bool connected = true;
};

struct variable {
    bytes value;
    u32 attributes = 6;
};

struct firmware_log {
    bytes events;
    std::optional<i32> last_event; // its offset
};

struct tpm_chip {
    std::map<u32, firmware_log> logs; // by format
    bytes final_events;
};

using volume = std::map<std::u16string, bytes>;

// The model keeps this up to date, so after a boot it shows what the stub has changed.
struct platform {
    bytes load_options;
    std::vector<descriptor> memory = {{memory_type::boot_services_data, 0, 0x1000000},
                                      {memory_type::conventional, 0x1000000, 0x1000000}};

    // What an event adds to the map just before the first ExitBootServices, whose key it spoils.
    std::vector<descriptor> late_memory;

    bool protects_memory = false;
    u64 memory_attributes = 0; // the answer for any range

    std::optional<bytes> offered_initrd;
    std::optional<volume> boot_volume;
    volume second_volume; // on the device "Disk(2)"

    std::vector<display> displays;
    std::vector<uga_screen> uga_screens;
    bool key_is_pressed = false;
    std::vector<pci_device> pci;

    bytes rng_output; // empty: there is no generator
    bool rng_has_raw = true;
    bytes earlier_seed;
    std::map<std::u16string, variable> variables;
    std::optional<tpm_chip> tpm;
};

} // namespace orvex::rig
