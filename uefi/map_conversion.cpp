#include "uefi/map_conversion.hpp"

#include "uefi/extra_data.hpp"
#include "uefi/services/memory_map.hpp"

namespace orvex {
namespace {

memory_kind kind_of(EFI_MEMORY_TYPE type) {
    switch (type) {
    case EfiLoaderCode:
    case EfiLoaderData:
    case EfiBootServicesCode:
    case EfiBootServicesData:
    case EfiConventionalMemory:
        return memory_kind::usable;
    case EfiUnusableMemory:
        return memory_kind::unusable;
    case EfiACPIReclaimMemory:
        return memory_kind::acpi_reclaimable;
    case EfiACPIMemoryNVS:
        return memory_kind::acpi_nvs;
    case EfiPersistentMemory:
        return memory_kind::persistent;
    default:
        return memory_kind::reserved;
    }
}

bool continues(const memory_map_entry& previous, const memory_map_entry& range) {
    return previous.range_type == range.range_type &&
           previous.range_base + previous.range_length == range.range_base;
}

} // namespace

EFI_STATUS convert_memory_map(boot_info_page& page, const memory_map_extension& extension) {
    const efi_handoff_info& handoff = page.efi_handoff;
    const descriptor_array map(handoff.handoff_map, handoff.handoff_map_size,
                               handoff.handoff_desc_size);
    memory_map_entry* next = page.memory_map;
    memory_map_entry* previous = nullptr;
    u32 count = 0;

    for (u32 i = 0; i < map.size(); ++i) {
        if (map[i].Type > EfiPersistentMemory) {
            continue;
        }
        const memory_map_entry range{map[i].PhysicalStart, map[i].NumberOfPages * page_size,
                                     kind_of(map[i].Type)};
        if (previous != nullptr && continues(*previous, range)) {
            previous->range_length += range.range_length;
            continue;
        }
        if (count == memory_map_capacity) {
            if (extension.capacity < map.size() - i) {
                return EFI_BUFFER_TOO_SMALL;
            }
            next = reinterpret_cast<memory_map_entry*>(extension.record->record_data());
        }
        *next = range;
        previous = next++;
        ++count;
    }

    if (count > memory_map_capacity) {
        extension.record->record_type = extra_data_kind::memory_map_extension;
        extension.record->record_length = (count - memory_map_capacity) * sizeof(memory_map_entry);
        append_extra_data(page.header, *extension.record);
        count = memory_map_capacity;
    }
    page.memory_map_count = count;
    return EFI_SUCCESS;
}

} // namespace orvex
