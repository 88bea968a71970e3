// The stub's work on PCI devices. A failure skips the device or the step, and never ends the boot.
#pragma once

#include "orvex/boot_info_page.hpp"

namespace orvex {

// Appends a pci_rom_record for each option ROM that the firmware holds.
void collect_pci_option_roms(boot_info_page& page);

// Keeps the devices behind bridges from writing to memory until the kernel lets them.
void quiesce_pci_dma();

} // namespace orvex
