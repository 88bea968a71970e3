#include "uefi/services/firmware.hpp"

#include <span>

#include "lib/memory.hpp"

namespace orvex {

EFI_SYSTEM_TABLE* stub_system_table;

EFI_BOOT_SERVICES& boot_services() {
    return *stub_system_table->BootServices;
}

EFI_RUNTIME_SERVICES& runtime_services() {
    return *stub_system_table->RuntimeServices;
}

EFI_STATUS locate_interface(const guid& protocol, void*& interface) {
    void* found = nullptr;
    const EFI_STATUS status = boot_services().LocateProtocol(&protocol, nullptr, &found);
    interface = failed(status) ? nullptr : found;
    return status;
}

EFI_STATUS handle_interface(EFI_HANDLE handle, const guid& protocol, void*& interface) {
    void* found = nullptr;
    const EFI_STATUS status = boot_services().HandleProtocol(handle, &protocol, &found);
    interface = failed(status) ? nullptr : found;
    return status;
}

void* find_config_table(guid vendor) {
    for (const EFI_CONFIGURATION_TABLE& entry : std::span(
             stub_system_table->ConfigurationTable, stub_system_table->NumberOfTableEntries)) {
        if (!bytes_differ(&entry.VendorGuid, &vendor, sizeof vendor)) {
            return entry.VendorTable;
        }
    }
    return nullptr;
}

EFI_STATUS install_config_table(const guid& vendor, void* table) {
    return boot_services().InstallConfigurationTable(&vendor, table);
}

} // namespace orvex
