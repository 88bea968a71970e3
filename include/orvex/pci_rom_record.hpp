// The option ROM that UEFI firmware held for one PCI device: a link of the extra_data_record chain.
#pragma once

#include "orvex/extra_data_record.hpp"

namespace orvex {

struct alignas(4) [[gnu::packed]] pci_rom_record {
    extra_data_record header; // of kind pci_rom
    u16 vendor;
    u16 devid;
    u64 rom_size;
    u32 pci_segment;
    u32 pci_bus;
    u32 pci_device;
    u32 pci_function;

    u8* rom_image() { return reinterpret_cast<u8*>(this + 1); }
    const u8* rom_image() const { return reinterpret_cast<const u8*>(this + 1); }
};
static_assert(sizeof(pci_rom_record) == 44);

} // namespace orvex
