#include "uefi/secure_boot.hpp"

#include "uefi/log.hpp"
#include "uefi/services/firmware.hpp"

namespace orvex {
namespace {

constexpr guid MOK_VENDOR_GUID = {
    0x605dab50, 0xe046, 0x4300, {0xab, 0xb6, 0x3d, 0xd8, 0x10, 0xdd, 0x8b, 0x23}};

EFI_STATUS read_byte_variable(const char16_t* name, const guid& vendor, u8& value,
                              u32* attributes = nullptr) {
    u32 size = sizeof value;
    return runtime_services().GetVariable(name, &vendor, attributes, &size, &value);
}

// A Machine Owner Key loader sets this afresh on each boot. A non-volatile variable of that name
// could have been left by anyone.
bool owner_switched_validation_off() {
    u8 state = 0;
    u32 attributes = 0;
    return !failed(read_byte_variable(u"MokSBStateRT", MOK_VENDOR_GUID, state, &attributes)) &&
           (attributes & EFI_VARIABLE_NON_VOLATILE) == 0 && state == 1;
}

} // namespace

secure_boot query_secure_boot_state() {
    u8 enforced = 0;
    const EFI_STATUS status = read_byte_variable(u"SecureBoot", EFI_GLOBAL_VARIABLE, enforced);
    if (status == EFI_NOT_FOUND) {
        return secure_boot::disabled;
    }
    if (failed(status)) {
        stub_log(STUB_ERROR "Could not determine UEFI Secure Boot status.\n");
        return secure_boot::unknown;
    }

    u8 setup_mode = 0;
    read_byte_variable(u"SetupMode", EFI_GLOBAL_VARIABLE, setup_mode);
    if (enforced == 0 || setup_mode == 1 || owner_switched_validation_off()) {
        return secure_boot::disabled;
    }
    stub_log(STUB_INFO "UEFI Secure Boot is enabled.\n");
    return secure_boot::enabled;
}

} // namespace orvex
