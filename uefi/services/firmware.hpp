// The way to the firmware: its services, its protocols by type, and its configuration table.
#pragma once

#include "uefi/abi/system_table.hpp"

namespace orvex {

extern EFI_SYSTEM_TABLE* stub_system_table;

EFI_BOOT_SERVICES& boot_services();
EFI_RUNTIME_SERVICES& runtime_services();

// Each stores the interface, or null after a failure.
EFI_STATUS locate_interface(const guid& protocol, void*& interface);
EFI_STATUS handle_interface(EFI_HANDLE handle, const guid& protocol, void*& interface);

// The first instance in the system.
template <class Protocol>
EFI_STATUS locate_protocol(Protocol*& instance) {
    void* interface;
    const EFI_STATUS status = locate_interface(Protocol::GUID, interface);
    instance = static_cast<Protocol*>(interface);
    return status;
}

// The instance on one handle.
template <class Protocol>
EFI_STATUS handle_protocol(EFI_HANDLE handle, Protocol*& instance) {
    void* interface;
    const EFI_STATUS status = handle_interface(handle, Protocol::GUID, interface);
    instance = static_cast<Protocol*>(interface);
    return status;
}

// The same two, where null says enough.

template <class Protocol>
Protocol* locate_protocol() {
    Protocol* instance;
    locate_protocol(instance);
    return instance;
}

template <class Protocol>
Protocol* handle_protocol(EFI_HANDLE handle) {
    Protocol* instance;
    handle_protocol(handle, instance);
    return instance;
}

// The instance on the device that a path begins with. The path moves on to what is left of it.
template <class Protocol>
EFI_STATUS protocol_on_path(const EFI_DEVICE_PATH_PROTOCOL*& path, Protocol*& instance) {
    EFI_HANDLE device;
    const EFI_STATUS status = boot_services().LocateDevicePath(&Protocol::GUID, &path, &device);
    return failed(status) ? status : handle_protocol(device, instance);
}

// The table of the first entry with this GUID, or null.
void* find_config_table(guid vendor);

// Adds or replaces an entry; a null table withdraws it.
EFI_STATUS install_config_table(const guid& vendor, void* table);

} // namespace orvex
