#include "uefi/random_seed.hpp"

#include <span>

#include "lib/memory.hpp"
#include "orvex/firmware_tables.hpp"
#include "uefi/abi/rng.hpp"
#include "uefi/log.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/pool.hpp"

namespace orvex {
namespace {

constexpr u32 rng_seed_bytes = 32;
constexpr u32 longest_earlier_seed = 512;
constexpr char16_t seed_variable[] = u"RandomSeed";

struct seed_sources {
    EFI_RNG_PROTOCOL* rng = nullptr;
    u32 variable_bytes = 0;
    std::span<u8> earlier_seed; // what is taken over from an earlier table
};

// The most that the table may need; a size that no firmware grants if that does not fit in 32 bits.
u32 table_size(const seed_sources& sources) {
    const u32 bounded = sizeof(random_seed_table) + (sources.rng != nullptr ? rng_seed_bytes : 0) +
                        sources.earlier_seed.size();
    return sources.variable_bytes > UINT32_MAX - bounded ? UINT32_MAX
                                                         : bounded + sources.variable_bytes;
}

EFI_STATUS get_seed_variable(u32& size, u8* buffer) {
    return runtime_services().GetVariable(seed_variable, &ORVEX_EFI_SEED_TABLE_GUID, nullptr, &size,
                                          buffer);
}

EFI_STATUS add_from_rng(random_seed_table& table, EFI_RNG_PROTOCOL* rng) {
    u8* const end = table.seed_bytes() + table.seed_length;
    EFI_STATUS status = rng->GetRNG(rng, &EFI_RNG_ALGORITHM_RAW, rng_seed_bytes, end);
    if (status == EFI_UNSUPPORTED) {
        status = rng->GetRNG(rng, nullptr, rng_seed_bytes, end);
    }
    if (!failed(status)) {
        table.seed_length += rng_seed_bytes;
    }
    return status;
}

// A seed that cannot be deleted would serve the next boot too, so it is not used.
EFI_STATUS add_from_variable(random_seed_table& table, u32 room) {
    u8* const end = table.seed_bytes() + table.seed_length;
    u32 size = room;
    EFI_STATUS status = get_seed_variable(size, end);
    if (!failed(status)) {
        status = runtime_services().SetVariable(seed_variable, &ORVEX_EFI_SEED_TABLE_GUID, 0, 0,
                                                nullptr);
    }
    if (failed(status)) {
        memset(end, 0, room);
    } else {
        table.seed_length += size;
    }
    return status;
}

// False, with the last status met, if there is no fresh byte or the firmware refuses the table.
bool fill_and_install(random_seed_table& table, const seed_sources& sources, EFI_STATUS& status) {
    table.seed_length = 0;
    if (sources.rng != nullptr) {
        status = add_from_rng(table, sources.rng);
    }
    if (sources.variable_bytes != 0) {
        status = add_from_variable(table, sources.variable_bytes);
    }
    if (table.seed_length == 0) {
        return false;
    }
    memcpy(table.seed_bytes() + table.seed_length, sources.earlier_seed.data(),
           sources.earlier_seed.size());
    table.seed_length += sources.earlier_seed.size();
    status = install_config_table(ORVEX_EFI_SEED_TABLE_GUID, &table);
    return !failed(status);
}

bool install_seed_table(const seed_sources& sources, EFI_STATUS& status) {
    const u32 size = table_size(sources);
    pool_block<random_seed_table> table;
    status = table.allocate(size, EfiACPIReclaimMemory);
    if (failed(status)) {
        stub_log(STUB_WARNING "Failed to allocate memory for RNG seed.\n");
        return false;
    }
    if (!fill_and_install(*table, sources, status)) {
        memset(table.get(), 0, size);
        free_pool(table.release());
        stub_log(STUB_WARNING "Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable\n");
        return false;
    }
    table.release();
    return true;
}

} // namespace

EFI_STATUS collect_random_seed() {
    seed_sources sources;
    locate_protocol(sources.rng);
    EFI_STATUS status = get_seed_variable(sources.variable_bytes, nullptr);
    if (sources.rng == nullptr && sources.variable_bytes == 0) {
        return status;
    }
    auto* earlier = static_cast<random_seed_table*>(find_config_table(ORVEX_EFI_SEED_TABLE_GUID));
    if (earlier != nullptr && earlier->seed_length <= longest_earlier_seed) {
        sources.earlier_seed = {earlier->seed_bytes(), earlier->seed_length};
    }

    if (!install_seed_table(sources, status)) {
        if (earlier != nullptr) {
            stub_log(STUB_WARNING "Retaining bootloader-supplied seed only");
        }
    } else if (!sources.earlier_seed.empty()) {
        memset(sources.earlier_seed.data(), 0, sources.earlier_seed.size());
        free_pool(earlier);
    }
    return status;
}

EFI_STATUS rng_fill(u32 size, u8* buffer) {
    EFI_RNG_PROTOCOL* rng;
    const EFI_STATUS status = locate_protocol(rng);
    return failed(status) ? status : rng->GetRNG(rng, nullptr, size, buffer);
}

} // namespace orvex
