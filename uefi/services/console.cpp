#include "uefi/services/console.hpp"

#include <iterator>

#include "uefi/services/firmware.hpp"

namespace orvex {
namespace {

constexpr u64 timer_units_per_microsecond = 10;

EFI_STATUS wait_on_timer(EFI_EVENT timer, u32 microseconds, EFI_INPUT_KEY& key) {
    EFI_STATUS status =
        boot_services().SetTimer(timer, TimerRelative, microseconds * timer_units_per_microsecond);
    if (failed(status)) {
        return status;
    }
    EFI_SIMPLE_TEXT_INPUT_PROTOCOL* const input = stub_system_table->ConIn;
    const EFI_EVENT events[] = {input->WaitForKey, timer};
    u32 signalled;
    status = boot_services().WaitForEvent(std::size(events), events, &signalled);
    if (failed(status)) {
        return status;
    }
    return signalled == 0 ? input->ReadKeyStroke(input, &key) : EFI_TIMEOUT;
}

} // namespace

void con_out_write_utf16(const char16_t* text) {
    if (EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* const output = stub_system_table->ConOut) {
        output->OutputString(output, text);
    }
}

EFI_STATUS wait_key_or_timeout(u32 microseconds, EFI_INPUT_KEY& key) {
    if (stub_system_table->ConIn == nullptr) {
        return EFI_UNSUPPORTED;
    }
    EFI_EVENT timer;
    EFI_STATUS status = boot_services().CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer);
    if (!failed(status)) {
        status = wait_on_timer(timer, microseconds, key);
        boot_services().CloseEvent(timer);
    }
    return status;
}

} // namespace orvex
