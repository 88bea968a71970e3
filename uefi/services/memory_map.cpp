#include "uefi/services/memory_map.hpp"

#include "uefi/services/firmware.hpp"
#include "uefi/services/pool.hpp"

namespace orvex {
namespace {

EFI_STATUS get_memory_map(memory_map_buffer& map, void* descriptors) {
    map.map_bytes = map.buffer_bytes;
    return boot_services().GetMemoryMap(&map.map_bytes, descriptors, &map.firmware_map_key,
                                        &map.descriptor_size, &map.descriptor_version);
}

} // namespace

EFI_STATUS read_memory_map(memory_map_buffer& map) {
    return get_memory_map(map, map.descriptors());
}

EFI_STATUS fetch_memory_map(memory_map_buffer*& map, map_use use) {
    memory_map_buffer probe{};
    if (get_memory_map(probe, nullptr) != EFI_BUFFER_TOO_SMALL) {
        return EFI_LOAD_ERROR;
    }
    const u32 room = probe.map_bytes + memory_map_slack * probe.descriptor_size;
    const bool install = use == map_use::install;

    pool_block<memory_map_buffer> buffer;
    EFI_STATUS status =
        buffer.allocate(sizeof probe + room, install ? EfiACPIReclaimMemory : EfiLoaderData);

    // Installing may change the map, so it comes before the reading.
    if (!failed(status) && install) {
        status = install_config_table(ORVEX_EFI_MEMORY_MAP_TABLE_GUID, buffer.get());
    }
    if (failed(status)) {
        return status;
    }

    buffer->buffer_bytes = room;
    status = read_memory_map(*buffer);
    if (!failed(status)) {
        map = buffer.release();
    } else if (install) {
        withdraw_memory_map(buffer.release());
    }
    return status;
}

void withdraw_memory_map(memory_map_buffer* map) {
    install_config_table(ORVEX_EFI_MEMORY_MAP_TABLE_GUID, nullptr);
    free_pool(map);
}

} // namespace orvex
