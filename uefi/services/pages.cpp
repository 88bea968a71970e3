#include "uefi/services/pages.hpp"

#include <algorithm>

#include "lib/align.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/memory_map.hpp"
#include "uefi/services/pool.hpp"

namespace orvex {
namespace {

EFI_STATUS allocate_pages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, u32 size, u64 where,
                          u32& address) {
    const EFI_STATUS status = boot_services().AllocatePages(how, type, pages_for(size), &where);
    if (!failed(status)) {
        address = where;
    }
    return status;
}

struct block_request {
    u32 size;
    u32 alignment;
    u32 lowest;
    u32 highest;
};

// The places in one range at which a block can start. They lie one alignment apart.
struct slots {
    u32 first = 0;
    u32 count = 0;
};

slots slots_in(const EFI_MEMORY_DESCRIPTOR& range, const block_request& block) {
    if (range.Type != EfiConventionalMemory || (range.Attribute & EFI_MEMORY_HOT_PLUGGABLE) != 0 ||
        range.PhysicalStart > block.highest) {
        return {};
    }
    // Counted in pages, nothing below 4 GiB can overflow.
    const u32 start = range.PhysicalStart / page_size;
    const u32 window_end = (u64{block.highest} + 1) / page_size;
    const u32 end = start + std::min<u64>(range.NumberOfPages, window_end - start);
    const u32 step = block.alignment / page_size;
    const u32 first = align_up(std::max(start, pages_for(block.lowest)), step);
    const u32 pages = pages_for(block.size);
    if (end <= pages || end - pages < first) {
        return {};
    }
    return {first * page_size, (end - pages - first) / step + 1};
}

bool is_more_reliable(const EFI_MEMORY_DESCRIPTOR& range) {
    return (range.Attribute & EFI_MEMORY_MORE_RELIABLE) != 0;
}

// False if there is no slot. Where more reliable memory has one, only such memory takes part.
bool choose_slot(const descriptor_array& map, const block_request& block, u32 seed, u32& start) {
    u32 total = 0;
    u32 reliable_total = 0;
    for (u32 i = 0; i < map.size(); ++i) {
        const u32 count = slots_in(map[i], block).count;
        total += count;
        reliable_total += is_more_reliable(map[i]) ? count : 0;
    }

    u32 target = u64{reliable_total != 0 ? reliable_total : total} * seed >> 32;
    for (u32 i = 0; i < map.size(); ++i) {
        if (reliable_total != 0 && !is_more_reliable(map[i])) {
            continue;
        }
        const auto [first, count] = slots_in(map[i], block);
        if (target < count) {
            start = first + target * block.alignment;
            return true;
        }
        target -= count;
    }
    return false;
}

} // namespace

EFI_STATUS alloc_pages_below(u32 size, u32& address, u32 highest) {
    // For 0xffffffff this wraps twice, and so stays as it is.
    const u32 last_byte = align_down(highest + 1, page_size) - 1;
    return allocate_pages(AllocateMaxAddress, EfiLoaderData, size, last_byte, address);
}

EFI_STATUS alloc_at_random_slot(u32 size, u32 alignment, u32& address, u32 seed,
                                EFI_MEMORY_TYPE type, u32 lowest, u32 highest) {
    memory_map_buffer* fetched;
    if (const EFI_STATUS status = fetch_memory_map(fetched, map_use::own); failed(status)) {
        return status;
    }
    const pool_block map(fetched);

    const block_request block{size, std::max(alignment, page_size), lowest, highest};
    u32 start;
    if (!choose_slot(descriptor_array(*map), block, seed, start)) {
        return EFI_OUT_OF_RESOURCES;
    }
    return allocate_pages(AllocateAddress, type, size, start, address);
}

void release_pages(u32 size, u32 address) {
    if (size != 0) {
        boot_services().FreePages(address, pages_for(size));
    }
}

} // namespace orvex
