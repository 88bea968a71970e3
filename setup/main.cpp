// The road from a BIOS loader: describe the machine while the BIOS can still be asked.

#include "lib/cpu_features.hpp"
#include "lib/port_io.hpp"
#include "setup/bios.hpp"
#include "setup/boot_info.hpp"
#include "setup/command_line.hpp"
#include "setup/console.hpp"
#include "setup/cpu_report.hpp"
#include "setup/heap.hpp"
#include "setup/keyboard.hpp"
#include "setup/memory_probe.hpp"
#include "setup/protected_mode.hpp"
#include "setup/serial_options.hpp"
#include "setup/video/selection.hpp"

namespace orvex {
namespace {

void start_console() {
    serial_console_options();
    if (command_line_may_hold("debug")) {
        bios_console_write("early console in setup code\n");
    }
}

void open_heap() {
    const loader_header& header = setup_boot_info.header;
    if ((header.loader_flags & loader_flag::heap_end_is_valid) != 0) {
        heap_set_limit(header.heap_end_offset);
    } else {
        bios_console_write("WARNING: Ancient bootloader, some functionality may be limited!\n");
    }
}

void require_suitable_cpu() {
    if (cpu_requirements_report() != 0) {
        bios_console_write("Unable to boot - please use a kernel appropriate for your CPU.\n");
        halt_forever();
    }
}

// Whatever comes back is stored: the kernel tells by the signature whether it is an answer.
void query_speedstep() {
    constexpr i32 first_level_with_speedstep = 6;
    constexpr u16 get_speedstep_support = 0xe980;
    if (cpu_state.cpu_level < first_level_with_speedstep) {
        return;
    }
    register_image registers;
    register_image_init(registers);
    registers.eax = get_speedstep_support;
    registers.edx = four_characters("CISG");
    bios_call(bios_service::system, &registers, &registers);
    setup_boot_info.speedstep = {registers.eax, registers.ebx, registers.ecx, registers.edx};
}

} // namespace

extern "C" [[noreturn]] void setup_main() {
    install_port_io_table();
    adopt_loader_header();
    start_console();
    open_heap();
    require_suitable_cpu();
    memory_probe();
    keyboard_set_up();
    query_speedstep();
    select_video_mode();
    enter_protected_mode();
}

} // namespace orvex
