#include "uefi/tpm/measurement.hpp"

#include "lib/memory.hpp"
#include "uefi/abi/tcg2.hpp"
#include "uefi/abi/tcg_events.hpp"
#include "uefi/log.hpp"
#include "uefi/services/firmware.hpp"
#include "uefi/services/pool.hpp"

namespace orvex {
namespace {

// How an entry of the event log tells what was measured.
struct event_tag {
    u32 pcr;
    u32 identifier;
    u32 description_length; // with the NUL
    char description[52];
};

// In the order of `measured`.
constexpr event_tag measured_event_tags[] = {
    {9, 0x8f3b22ec, 13, "Orvex initrd"},
    {9, 0x8f3b22ed, 26, "LOADED_IMAGE::LoadOptions"},
};

// Followed by the description.
struct [[gnu::packed]] tagged_event {
    EFI_TCG2_EVENT head;
    TCG_PCClientTaggedEvent tag;
};
static_assert(sizeof(tagged_event) == 26);

EFI_STATUS extend_pcr(EFI_TCG2_PROTOCOL* tcg2, u32 address, u32 size, const event_tag& tag) {
    const u32 event_size = sizeof(tagged_event) + tag.description_length;
    pool_block<tagged_event> event;
    if (const EFI_STATUS status = event.allocate(event_size); failed(status)) {
        return status;
    }
    event->head = {
        event_size,
        {sizeof(EFI_TCG2_EVENT_HEADER), EFI_TCG2_EVENT_HEADER_VERSION, tag.pcr, EV_EVENT_TAG}};
    event->tag = {tag.identifier, tag.description_length};
    memcpy(event.get() + 1, tag.description, tag.description_length);
    return tcg2->HashLogExtendEvent(tcg2, 0, address, size, &event->head);
}

} // namespace

EFI_STATUS tpm_measure_buffer(u32 address, u32 size, measured what) {
    auto* tcg2 = locate_protocol<EFI_TCG2_PROTOCOL>();
    if (tcg2 == nullptr) {
        return EFI_UNSUPPORTED;
    }
    const auto index = static_cast<u32>(what);
    const EFI_STATUS status = extend_pcr(tcg2, address, size, measured_event_tags[index]);
    if (failed(status)) {
        stub_log(STUB_WARNING "Failed to measure data for event %d: 0x%lx\n", index, status);
    }
    return status;
}

} // namespace orvex
