#include "uefi/tpm/event_log.hpp"

#include "lib/memory.hpp"
#include "uefi/abi/tcg2.hpp"
#include "uefi/log.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/pool.hpp"
#include "uefi/tpm/event_log_walk.hpp"

namespace orvex {
namespace {

constexpr u32 zeros_after_log = 3;
constexpr u32 table_overhead = sizeof(tpm_event_log_table) + zeros_after_log;
constexpr u64 impossible_size = UINT64_MAX;

struct firmware_log {
    event_log_format format;
    u32 first_event;
    u32 last_event; // 0: the log is empty
};

bool ask_for_log(EFI_TCG2_PROTOCOL* tcg2, EFI_TCG2_EVENT_LOG_FORMAT format, firmware_log& log) {
    u64 first = 0;
    u64 last = 0;
    u8 truncated;
    const EFI_STATUS status = tcg2->GetEventLog(tcg2, format, &first, &last, &truncated);
    log = {static_cast<event_log_format>(format), static_cast<u32>(first), static_cast<u32>(last)};
    return !failed(status) && first != 0;
}

// The firmware does not say where its logs end, so only the address space bounds them.
std::span<const u8> memory_from(u32 address) {
    return {pointer_to<const u8>(address), UINT32_MAX - address};
}

u64 size_of(const firmware_log& log) {
    if (log.last_event == 0) {
        return 0;
    }
    if (log.last_event < log.first_event) {
        return impossible_size;
    }
    return event_log_size(memory_from(log.first_event), log.last_event - log.first_event,
                          log.format);
}

u32 final_events_bytes(const firmware_log& log) {
    if (log.format != event_log_format::crypto_agile) {
        return 0;
    }
    const u32 table = address_of(find_config_table(EFI_TCG2_FINAL_EVENTS_TABLE_GUID));
    return table != 0 ? final_events_size(memory_from(table), memory_from(log.first_event)) : 0;
}

} // namespace

void copy_tpm_event_log() {
    auto* tcg2 = locate_protocol<EFI_TCG2_PROTOCOL>();
    firmware_log log;
    if (tcg2 == nullptr || !(ask_for_log(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, log) ||
                             ask_for_log(tcg2, EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, log))) {
        return;
    }

    const u64 size = size_of(log);
    pool_block<tpm_event_log_table> table;
    if (size > UINT32_MAX - table_overhead ||
        failed(table.allocate(size + table_overhead, EfiACPIReclaimMemory))) {
        stub_log(STUB_ERROR "Unable to allocate memory for event log\n");
        return;
    }
    *table = {static_cast<u32>(size), final_events_bytes(log), log.format};
    memcpy(table->log_data(), pointer_to<const u8>(log.first_event), size);
    memset(table->log_data() + size, 0, zeros_after_log);

    if (!failed(install_config_table(ORVEX_EFI_EVENT_LOG_TABLE_GUID, table.get()))) {
        table.release();
    }
}

} // namespace orvex
