// The sizes of the things in a TPM event log. Each span starts at its record, and ends where
// reading has to stop. An event's data is never read, so a size may reach past the span.
#pragma once

#include <span>

#include "orvex/firmware_tables.hpp"

namespace orvex {

// The size of a crypto-agile event, or 0 if it or the log's first event is not acceptable.
u64 tcg2_event_size(std::span<const u8> event, std::span<const u8> header);

// Up to the end of the event at last_offset, or up to its start if it is not acceptable.
u64 event_log_size(std::span<const u8> log, u32 last_offset, event_log_format format);

// The total size of the leading events of a final events table that are acceptable and whole.
u32 final_events_size(std::span<const u8> table, std::span<const u8> header);

} // namespace orvex
