#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

enum EFI_PCI_IO_PROTOCOL_WIDTH : u32 { EfiPciIoWidthUint8, EfiPciIoWidthUint16 };

struct EFI_PCI_IO_PROTOCOL {
    using self = EFI_PCI_IO_PROTOCOL;
    static constexpr guid GUID = {
        0x4cf5b200, 0x68b8, 0x4ca5, {0x9e, 0xec, 0xb2, 0x3e, 0x3f, 0x50, 0x02, 0x9a}};

    unused_slot PollMem, PollIo, Mem[2], Io[2];
    struct {
        EFI_STATUS (*Read)(self*, EFI_PCI_IO_PROTOCOL_WIDTH, u32 offset, u32 count, void*);
        EFI_STATUS (*Write)(self*, EFI_PCI_IO_PROTOCOL_WIDTH, u32 offset, u32 count, void*);
    } Pci;
    unused_slot CopyMem, Map, Unmap, AllocateBuffer, FreeBuffer, Flush;
    EFI_STATUS (*GetLocation)(self*, u32* segment, u32* bus, u32* device, u32* function);
    unused_slot Attributes, GetBarAttributes, SetBarAttributes;
    u64 RomSize;
    const void* RomImage;
};
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, Pci) == 0x18);
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, GetLocation) == 0x38);
static_assert(offsetof(EFI_PCI_IO_PROTOCOL, RomSize) == 0x48);

} // namespace orvex
