// Any bytes as a TPM event log. The first two say where its last event lies, and the final events
// table is read from there too.
#include "lib/unaligned.hpp"
#include "tests/fuzz/require.hpp"
#include "uefi/tpm/event_log_walk.hpp"

extern "C" int LLVMFuzzerTestOneInput(const orvex::u8* data, std::size_t size) {
    using namespace orvex;
    if (size < sizeof(u16)) {
        return 0;
    }
    const std::span log(data + sizeof(u16), data + size);
    const u32 last = std::min<u32>(load<u16>(data), log.size());

    for (const auto format : {event_log_format::tcg_1_2, event_log_format::crypto_agile}) {
        fuzz::require(event_log_size(log, last, format) >= last, "a log's size does not wrap");
    }
    const auto table = log.subspan(last);
    fuzz::require(final_events_size(table, log) <= table.size(), "only whole events are counted");
    return 0;
}
