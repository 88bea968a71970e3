#pragma once

#include "uefi/abi/device_path.hpp"
#include "uefi/abi/memory.hpp"

namespace orvex {

enum EFI_ALLOCATE_TYPE : u32 { AllocateAnyPages, AllocateMaxAddress, AllocateAddress };
enum EFI_LOCATE_SEARCH_TYPE : u32 { AllHandles, ByRegisterNotify, ByProtocol };
enum EFI_TIMER_DELAY : u32 { TimerCancel, TimerPeriodic, TimerRelative };

constexpr u32 EVT_TIMER = 0x80000000;

struct EFI_BOOT_SERVICES {
    EFI_TABLE_HEADER Hdr;
    unused_slot RaiseTPL, RestoreTPL;

    EFI_STATUS (*AllocatePages)(EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, u32 pages, u64* address);
    EFI_STATUS (*FreePages)(u64 address, u32 pages);
    EFI_STATUS (*GetMemoryMap)(u32* bytes, void* map, u32* key, u32* stride, u32* version);
    EFI_STATUS (*AllocatePool)(EFI_MEMORY_TYPE, u32 bytes, void** block);
    EFI_STATUS (*FreePool)(const void* block);

    EFI_STATUS (*CreateEvent)(u32 type, u32 priority, void* notify, void* context, EFI_EVENT*);
    EFI_STATUS (*SetTimer)(EFI_EVENT, EFI_TIMER_DELAY, u64 units_of_100_ns);
    EFI_STATUS (*WaitForEvent)(u32 count, const EFI_EVENT* events, u32* index);
    unused_slot SignalEvent;
    EFI_STATUS (*CloseEvent)(EFI_EVENT);
    unused_slot CheckEvent;

    unused_slot InstallProtocolInterface, ReinstallProtocolInterface, UninstallProtocolInterface;
    EFI_STATUS (*HandleProtocol)(EFI_HANDLE, const guid*, void** interface);
    unused_slot Reserved, RegisterProtocolNotify;
    EFI_STATUS (*LocateHandle)(EFI_LOCATE_SEARCH_TYPE, const guid*, void*, u32* bytes, EFI_HANDLE*);
    EFI_STATUS (*LocateDevicePath)(const guid*, const EFI_DEVICE_PATH_PROTOCOL**, EFI_HANDLE*);
    EFI_STATUS (*InstallConfigurationTable)(const guid*, void* table);

    unused_slot LoadImage, StartImage;
    EFI_STATUS (*Exit)(EFI_HANDLE image, EFI_STATUS, u32 data_bytes, char16_t* data);
    unused_slot UnloadImage;
    EFI_STATUS (*ExitBootServices)(EFI_HANDLE image, u32 map_key);

    unused_slot GetNextMonotonicCount;
    EFI_STATUS (*Stall)(u32 microseconds);
    unused_slot SetWatchdogTimer, ConnectController;
    EFI_STATUS (*DisconnectController)(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);

    unused_slot OpenProtocol, CloseProtocol, OpenProtocolInformation;
    unused_slot ProtocolsPerHandle, LocateHandleBuffer;
    EFI_STATUS (*LocateProtocol)(const guid*, void* registration, void** interface);
};
static_assert(offsetof(EFI_BOOT_SERVICES, AllocatePages) == 0x20);
static_assert(offsetof(EFI_BOOT_SERVICES, CloseEvent) == 0x44);
static_assert(offsetof(EFI_BOOT_SERVICES, HandleProtocol) == 0x58);
static_assert(offsetof(EFI_BOOT_SERVICES, LocateHandle) == 0x64);
static_assert(offsetof(EFI_BOOT_SERVICES, Exit) == 0x78);
static_assert(offsetof(EFI_BOOT_SERVICES, DisconnectController) == 0x94);
static_assert(offsetof(EFI_BOOT_SERVICES, LocateProtocol) == 0xac);

} // namespace orvex
