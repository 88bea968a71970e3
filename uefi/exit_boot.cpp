#include "uefi/exit_boot.hpp"

#include "lib/port_io.hpp"
#include "uefi/map_conversion.hpp"
#include "uefi/options/options.hpp"
#include "uefi/pci.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/memory_map.hpp"
#include "uefi/services/pool.hpp"

namespace orvex {
namespace {

// A nominal 32 MiB, for kernels that look at the BIOS's figure before the map.
constexpr u32 nominal_e801_memory_kb = 0x8000;

struct exit_boot_context {
    boot_info_page* page;
    efi_handoff_info* handoff;
};

// Is shown each map that may be the final one, so it must not call the firmware.
using map_callback = EFI_STATUS (*)(const memory_map_buffer&, const exit_boot_context&);

void halt_on_failure(EFI_STATUS status) {
    if (failed(status)) {
        halt_forever();
    }
}

// Nothing can be allocated once the final map is known, so this goes by the present one.
EFI_STATUS allocate_extension(memory_map_extension& extension) {
    memory_map_buffer* fetched;
    if (const EFI_STATUS status = fetch_memory_map(fetched, map_use::own); failed(status)) {
        return status;
    }
    const pool_block map(fetched);
    const u32 most_records = descriptor_array(*map).size() + memory_map_slack;
    if (most_records <= memory_map_capacity) {
        return EFI_SUCCESS;
    }
    extension.capacity = most_records - memory_map_capacity;
    pool_block<extra_data_record> record;
    const EFI_STATUS status =
        record.allocate(sizeof(extra_data_record) + extension.capacity * sizeof(memory_map_entry));
    extension.record = record.release();
    return status;
}

EFI_STATUS fill_handoff_from_map(const memory_map_buffer& map, const exit_boot_context& context) {
    *context.handoff = {
        .handoff_signature = {'E', 'L', '3', '2'},
        .handoff_system_table = address_of(stub_system_table),
        .handoff_desc_size = map.descriptor_size,
        .handoff_desc_version = map.descriptor_version,
        .handoff_map = address_of(map.descriptors()),
        .handoff_map_size = map.map_bytes,
        .handoff_system_table_high = 0,
        .handoff_map_high = 0,
    };
    return EFI_SUCCESS;
}

EFI_STATUS exit_services_with_map(EFI_HANDLE image, const exit_boot_context& context,
                                  map_callback callback) {
    if (pci_dma_disable_requested) {
        quiesce_pci_dma();
    }
    memory_map_buffer* map;
    if (const EFI_STATUS status = fetch_memory_map(map, map_use::install); failed(status)) {
        return status;
    }
    if (const EFI_STATUS status = callback(*map, context); failed(status)) {
        withdraw_memory_map(map);
        return status;
    }

    EFI_STATUS status = boot_services().ExitBootServices(image, map->firmware_map_key);
    if (status == EFI_INVALID_PARAMETER) {
        // An event changed the map after it was read. That first call has stopped all events, so
        // one retry is enough.
        halt_on_failure(read_memory_map(*map));
        halt_on_failure(callback(*map, context));
        status = boot_services().ExitBootServices(image, map->firmware_map_key);
    }
    halt_on_failure(status);
    return EFI_SUCCESS;
}

} // namespace

EFI_STATUS exit_boot(EFI_HANDLE image, boot_info_page& page) {
    memory_map_extension extension;
    if (const EFI_STATUS status = allocate_extension(extension); failed(status)) {
        return status;
    }
    const exit_boot_context context{&page, &page.efi_handoff};
    if (const EFI_STATUS status = exit_services_with_map(image, context, fill_handoff_from_map);
        failed(status)) {
        return status;
    }
    page.e801_memory_kb = nominal_e801_memory_kb;
    halt_on_failure(convert_memory_map(page, extension));
    return EFI_SUCCESS;
}

} // namespace orvex
