// An EFI application that prepares real firmware and then starts the image. The files on its disk
// tell it what to do:
//
//   image.efi    is started
//   options      becomes its load options
//   offered      is offered as the initrd through Load File 2
//   seed         is stored in the variable "RandomSeed"
//   fragment     makes the memory map longer than the page
//   db, KEK, PK  are enrolled, which switches Secure Boot on
//
// If the image comes back, or there is none, the launcher prints the status and halts.
#include "tests/uefi/launcher/launcher.hpp"

#include <span>

#include "lib/format.hpp"
#include "lib/memory.hpp"
#include "lib/port_io.hpp"
#include "orvex/firmware_tables.hpp"
#include "uefi/abi/file.hpp"
#include "uefi/abi/loaded_image.hpp"

namespace orvex {
namespace {

constexpr guid device_path_protocol = {
    0x09576e91, 0x6d3f, 0x11d2, {0x8e, 0x39, 0x00, 0xa0, 0xc9, 0x69, 0x72, 0x3b}};
constexpr guid image_security_database = {
    0xd719b2cb, 0x3d3a, 0x4596, {0xa3, 0xbc, 0xda, 0xd0, 0x0e, 0x67, 0x65, 0x6f}};

constexpr u32 largest_file = 0x100000;

EFI_SYSTEM_TABLE* firmware;
EFI_BOOT_SERVICES* boot;
EFI_FILE_PROTOCOL* disk;
std::span<u8> offered;
launcher_notes notes;
decltype(EFI_BOOT_SERVICES::ExitBootServices) real_exit_boot_services;

// Calls a service that the stub has no declaration for.
template <class... Arguments>
EFI_STATUS call(unused_slot service, Arguments... arguments) {
    return reinterpret_cast<EFI_STATUS (*)(Arguments...)>(service)(arguments...);
}

template <class Protocol>
Protocol* protocol_of(EFI_HANDLE handle) {
    void* interface = nullptr;
    boot->HandleProtocol(handle, &Protocol::GUID, &interface);
    return static_cast<Protocol*>(interface);
}

void print(const char* label, u32 value) {
    char text[64];
    char16_t wide[64];
    for (int i = snprintf(text, sizeof text, "launcher: %s %#x\r\n", label, value); i >= 0; --i) {
        wide[i] = static_cast<u8>(text[i]);
    }
    firmware->ConOut->OutputString(firmware->ConOut, wide);
}

// Empty if there is no such file.
std::span<u8> read_file(const char16_t* name) {
    EFI_FILE_PROTOCOL* file = nullptr;
    if (failed(disk->Open(disk, &file, name, EFI_FILE_MODE_READ, 0))) {
        return {};
    }
    void* buffer = nullptr;
    u32 size = largest_file;
    boot->AllocatePool(EfiLoaderData, size, &buffer);
    file->Read(file, &size, buffer);
    return {static_cast<u8*>(buffer), size};
}

void set_variable(const char16_t* name, const guid& vendor, u32 attributes, std::span<u8> value) {
    if (!value.empty()) {
        print("variable set with status",
              firmware->RuntimeServices->SetVariable(name, &vendor, attributes, value.size(),
                                                     value.data()));
    }
}

EFI_STATUS load_file(EFI_LOAD_FILE2_PROTOCOL*, const EFI_DEVICE_PATH_PROTOCOL*, bool, u32* size,
                     void* buffer) {
    const bool fits = *size >= offered.size();
    *size = offered.size();
    if (fits) {
        memcpy(buffer, offered.data(), offered.size());
    }
    return fits ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL;
}

void offer_initrd() {
    static struct {
        u8 vendor_node[4] = {4, 3, 20, 0};
        guid vendor = ORVEX_EFI_INITRD_MEDIA_GUID;
        u8 end_node[4] = {0x7f, 0xff, 4, 0};
    } path;
    static EFI_LOAD_FILE2_PROTOCOL source;
    source.LoadFile = load_file;

    EFI_HANDLE handle = nullptr;
    call(boot->InstallProtocolInterface, &handle, &device_path_protocol, 0, &path);
    call(boot->InstallProtocolInterface, &handle, &EFI_LOAD_FILE2_PROTOCOL::GUID, 0, &source);
}

void fragment_memory() {
    for (u32 i = 0; i < 80; ++i) {
        u64 address = 0x4000000 + 2 * i * page_size;
        boot->AllocatePages(AllocateAddress, EfiReservedMemoryType, 1, &address);
    }
}

EFI_STATUS take_notes_and_exit(EFI_HANDLE image, u32 map_key) {
    u32 size = 0;
    u32 unused = 0;
    notes.seed_variable_status = firmware->RuntimeServices->GetVariable(
        u"RandomSeed", &ORVEX_EFI_SEED_TABLE_GUID, nullptr, &size, nullptr);
    notes.map_bytes = sizeof notes.map;
    boot->GetMemoryMap(&notes.map_bytes, notes.map, &unused, &notes.descriptor_size, &unused);
    return real_exit_boot_services(image, map_key);
}

EFI_STATUS start_image(EFI_HANDLE launcher, EFI_HANDLE device) {
    const std::span<u8> file = read_file(u"image.efi");
    EFI_HANDLE image = nullptr;
    const EFI_STATUS status =
        call(boot->LoadImage, 0, launcher, nullptr, file.data(), file.size(), &image);
    if (failed(status)) {
        return status;
    }
    const std::span<u8> options = read_file(u"options");
    auto* loaded = protocol_of<EFI_LOADED_IMAGE_PROTOCOL>(image);
    loaded->DeviceHandle = device;
    loaded->LoadOptions = options.data();
    loaded->LoadOptionsSize = options.size();

    real_exit_boot_services = boot->ExitBootServices;
    boot->ExitBootServices = take_notes_and_exit;
    print("notes at", address_of(&notes));
    return call(boot->StartImage, image, nullptr, nullptr);
}

} // namespace

extern "C" void launcher_entry(EFI_HANDLE launcher, EFI_SYSTEM_TABLE* system_table) {
    firmware = system_table;
    boot = firmware->BootServices;
    EFI_HANDLE device = protocol_of<EFI_LOADED_IMAGE_PROTOCOL>(launcher)->DeviceHandle;
    auto* file_system = protocol_of<EFI_SIMPLE_FILE_SYSTEM_PROTOCOL>(device);
    file_system->OpenVolume(file_system, &disk);

    constexpr u32 lasting = 0x07;
    constexpr u32 authenticated = 0x27;
    set_variable(u"RandomSeed", ORVEX_EFI_SEED_TABLE_GUID, lasting, read_file(u"seed"));
    set_variable(u"db", image_security_database, authenticated, read_file(u"db"));
    set_variable(u"KEK", EFI_GLOBAL_VARIABLE, authenticated, read_file(u"KEK"));
    set_variable(u"PK", EFI_GLOBAL_VARIABLE, authenticated, read_file(u"PK"));

    offered = read_file(u"offered");
    if (!offered.empty()) {
        offer_initrd();
    }
    if (!read_file(u"fragment").empty()) {
        fragment_memory();
    }
    print("status", start_image(launcher, device));
    asm volatile("cli");
    halt_forever();
}

} // namespace orvex
