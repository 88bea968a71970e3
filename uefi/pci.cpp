#include "uefi/pci.hpp"

#include "lib/memory.hpp"
#include "orvex/pci_rom_record.hpp"
#include "uefi/abi/pci_io.hpp"
#include "uefi/extra_data.hpp"
#include "uefi/log.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/handle_list.hpp"

namespace orvex {
namespace {

enum class config_word : u32 {
    vendor_id = 0x00,
    device_id = 0x02,
    command = 0x04,
    device_class = 0x0a,
};

constexpr u16 bus_master_enable = 0x4;
constexpr u16 vga_controller_class = 0x0300;
constexpr u16 pci_bridge_class = 0x0604;
constexpr u32 largest_rom = 0x1000000;

bool read_config(EFI_PCI_IO_PROTOCOL& pci, config_word word, u16* value) {
    return !failed(pci.Pci.Read(&pci, EfiPciIoWidthUint16, static_cast<u32>(word), 1, value));
}

bool write_config(EFI_PCI_IO_PROTOCOL& pci, config_word word, u16 value) {
    return !failed(pci.Pci.Write(&pci, EfiPciIoWidthUint16, static_cast<u32>(word), 1, &value));
}

// False if the firmware fails to name the devices. A lack of memory is reported here.
bool locate_devices(handle_list& pci_handle) {
    u32 bytes;
    const EFI_STATUS status = probe_handles(EFI_PCI_IO_PROTOCOL::GUID, bytes);
    if (status != EFI_BUFFER_TOO_SMALL) {
        return status == EFI_NOT_FOUND || status == EFI_SUCCESS;
    }
    if (failed(pci_handle.locate(EFI_PCI_IO_PROTOCOL::GUID, bytes))) {
        if (pci_handle.has_buffer()) {
            return false;
        }
        stub_log(STUB_ERROR "Failed to allocate memory for 'pci_handle'\n");
    }
    return true;
}

// Null if the device has no ROM, or it cannot be had.
pci_rom_record* copy_option_rom(EFI_PCI_IO_PROTOCOL& pci) {
    if (pci.RomImage == nullptr || pci.RomSize == 0 || pci.RomSize > largest_rom) {
        return nullptr;
    }
    const u32 record_size = sizeof(pci_rom_record) + pci.RomSize;
    pool_block<pci_rom_record> rom;
    if (failed(rom.allocate(record_size))) {
        stub_log(STUB_ERROR "Failed to allocate memory for 'rom'\n");
    } else if (!read_config(pci, config_word::vendor_id, &rom->vendor)) {
        stub_log(STUB_ERROR "Failed to read rom->vendor\n");
    } else if (!read_config(pci, config_word::device_id, &rom->devid)) {
        stub_log(STUB_ERROR "Failed to read rom->devid\n");
    } else if (!failed(pci.GetLocation(&pci, &rom->pci_segment, &rom->pci_bus, &rom->pci_device,
                                       &rom->pci_function))) {
        rom->header.record_type = extra_data_kind::pci_rom;
        rom->header.record_length = record_size - sizeof rom->header;
        rom->rom_size = pci.RomSize;
        memcpy(rom->rom_image(), pci.RomImage, pci.RomSize);
        return rom.release();
    }
    return nullptr;
}

// No bridge stands before bus 0, and a display without its driver may lose its frame buffer.
bool should_lose_its_drivers(EFI_PCI_IO_PROTOCOL& pci) {
    u32 segment;
    u32 bus;
    u32 device;
    u32 function;
    u16 device_class;
    return !failed(pci.GetLocation(&pci, &segment, &bus, &device, &function)) && bus != 0 &&
           read_config(pci, config_word::device_class, &device_class) &&
           device_class != vga_controller_class;
}

void stop_if_bridge(EFI_PCI_IO_PROTOCOL& pci) {
    u16 device_class;
    u16 command;
    if (!read_config(pci, config_word::device_class, &device_class) ||
        device_class != pci_bridge_class || !read_config(pci, config_word::command, &command) ||
        (command & bus_master_enable) == 0) {
        return;
    }
    if (!write_config(pci, config_word::command, command & ~bus_master_enable)) {
        stub_log(STUB_ERROR "Failed to disable PCI busmastering\n");
    }
}

} // namespace

void collect_pci_option_roms(boot_info_page& page) {
    handle_list pci_handle;
    locate_devices(pci_handle);
    for (EFI_HANDLE handle : pci_handle) {
        auto* pci = handle_protocol<EFI_PCI_IO_PROTOCOL>(handle);
        if (pci_rom_record* rom = pci != nullptr ? copy_option_rom(*pci) : nullptr) {
            append_extra_data(page.header, rom->header);
        }
    }
}

void quiesce_pci_dma() {
    handle_list pci_handle;
    if (!locate_devices(pci_handle)) {
        stub_log(STUB_ERROR "Failed to locate PCI I/O handles'\n");
    }

    // The drivers go first, because they may need DMA to shut their devices down.
    for (EFI_HANDLE handle : pci_handle) {
        auto* pci = handle_protocol<EFI_PCI_IO_PROTOCOL>(handle);
        if (pci != nullptr && should_lose_its_drivers(*pci)) {
            boot_services().DisconnectController(handle, nullptr, nullptr);
        }
    }
    for (EFI_HANDLE handle : pci_handle) {
        if (auto* pci = handle_protocol<EFI_PCI_IO_PROTOCOL>(handle)) {
            stop_if_bridge(*pci);
        }
    }
}

} // namespace orvex
