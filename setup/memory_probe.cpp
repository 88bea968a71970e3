#include "setup/memory_probe.hpp"

#include "setup/bios.hpp"
#include "setup/boot_info.hpp"

namespace orvex {
namespace {

constexpr u16 get_memory_map = 0xe820;
constexpr u16 get_memory_sizes = 0xe801;
constexpr u16 get_extended_memory_size = 0x8800;

constexpr u32 smap_signature = 0x534d4150; // "SMAP", from the highest byte down

// The BIOS never writes into the page, so a bad answer leaves nothing there.
memory_map_entry e820_record;

// Returns the number of records that count.
u32 read_e820_map() {
    register_image request;
    register_image_init(request);
    request.eax = get_memory_map;
    request.ecx = sizeof e820_record;
    request.edx = smap_signature;
    request.edi = address_of(&e820_record);

    u32 count = 0;
    do {
        register_image answer;
        bios_call(bios_service::system, &request, &answer);
        request.ebx = answer.ebx;
        if (answer.carry()) {
            break; // some BIOSes end the map this way
        }
        if (answer.eax != smap_signature) {
            return 0; // part of a map would mislead the kernel more than none
        }
        setup_boot_info.memory_map[count++] = e820_record;
    } while (request.ebx != 0 && count < memory_map_capacity);
    return count;
}

// KiB of unbroken memory above 1 MiB; 0 without a usable answer.
u32 read_e801_size() {
    const register_image answer = bios_query(bios_service::system, get_memory_sizes);
    if (answer.carry()) {
        return 0;
    }
    const bool in_cx_and_dx = answer.cx() != 0 || answer.dx() != 0;
    const u32 kb_below_16_mib = in_cx_and_dx ? answer.cx() : answer.ax();
    const u32 blocks_above_16_mib = in_cx_and_dx ? answer.dx() : answer.bx();

    // After a hole below 16 MiB, the memory above does not join up.
    constexpr u32 kb_without_a_hole = 15 * 1024;
    constexpr u32 kb_per_block = 64;
    if (kb_below_16_mib == kb_without_a_hole) {
        return kb_below_16_mib + blocks_above_16_mib * kb_per_block;
    }
    return kb_below_16_mib < kb_without_a_hole ? kb_below_16_mib : 0;
}

u16 read_legacy_size() {
    return bios_query(bios_service::system, get_extended_memory_size).ax();
}

} // namespace

// Not inlined: its registers would stay on the stack for as long as setup_main runs.
[[gnu::noinline]] void memory_probe() {
    setup_boot_info.memory_map_count = read_e820_map();
    setup_boot_info.e801_memory_kb = read_e801_size();
    setup_boot_info.video.legacy_ext_memory_kb = read_legacy_size();
}

} // namespace orvex
