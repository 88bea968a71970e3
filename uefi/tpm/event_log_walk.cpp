#include "uefi/tpm/event_log_walk.hpp"

#include "lib/memory.hpp"
#include "uefi/abi/tcg_events.hpp"
#include "uefi/byte_reader.hpp"

namespace orvex {
namespace {

// The digest sizes that the first event of a crypto-agile log announces.
struct algorithm_list {
    u32 count = 0; // 0: that event is something else
    std::span<const u8> entries;
};

algorithm_list algorithms_of(std::span<const u8> header) {
    constexpr u32 fixed_bytes = offsetof(TCG_PCR_EVENT, EventSize);
    static constexpr TCG_PCR_EVENT no_action = {0, EV_NO_ACTION, {}, 0};

    byte_reader reader(header);
    TCG_EfiSpecIDEventStruct id;
    if (!reader.skip(sizeof no_action) || bytes_differ(header.data(), &no_action, fixed_bytes) ||
        !reader.take(id) || bytes_differ(id.signature, "Spec ID Event03", sizeof id.signature)) {
        return {};
    }
    return {id.numberOfAlgorithms, reader.rest()};
}

bool skip_digest(byte_reader& event, const algorithm_list& algorithms) {
    u16 algorithm;
    if (!event.take(algorithm)) {
        return false;
    }
    byte_reader entries(algorithms.entries);
    TCG_EfiSpecIdEventAlgorithmSize entry;
    for (u32 i = 0; i < algorithms.count && entries.take(entry); ++i) {
        if (entry.algorithmId == algorithm) {
            return event.skip(entry.digestSize);
        }
    }
    return false;
}

} // namespace

u64 tcg2_event_size(std::span<const u8> event, std::span<const u8> header) {
    const algorithm_list algorithms = algorithms_of(header);
    byte_reader reader(event);
    TCG_PCR_EVENT2 head;
    if (algorithms.count == 0 || !reader.take(head) || head.count != algorithms.count) {
        return 0;
    }
    for (u32 i = 0; i < head.count; ++i) {
        if (!skip_digest(reader, algorithms)) {
            return 0;
        }
    }
    u32 data_size;
    if (!reader.take(data_size) || (head.EventType == 0 && data_size == 0)) {
        return 0;
    }
    return u64{data_size} + (event.size() - reader.rest().size());
}

u64 event_log_size(std::span<const u8> log, u32 last_offset, event_log_format format) {
    byte_reader last(log);
    if (!last.skip(last_offset)) {
        return last_offset;
    }
    if (format == event_log_format::crypto_agile) {
        return last_offset + tcg2_event_size(last.rest(), log);
    }
    TCG_PCR_EVENT event;
    return last_offset + (last.peek(event) ? sizeof event + u64{event.EventSize} : 0);
}

u32 final_events_size(std::span<const u8> table, std::span<const u8> header) {
    byte_reader events(table);
    EFI_TCG2_FINAL_EVENTS_TABLE head;
    if (!events.take(head)) {
        return 0;
    }
    u32 total = 0;
    for (auto left = static_cast<i32>(head.NumberOfEvents); left > 0; --left) {
        const u64 size = tcg2_event_size(events.rest(), header);
        if (size == 0 || size > events.rest().size()) {
            break;
        }
        events.skip(size);
        total += size;
    }
    return total;
}

} // namespace orvex
