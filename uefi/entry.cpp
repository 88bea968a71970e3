// The PE entry point. The image does not boot from UEFI yet, and says so.
#include "orvex/types.hpp"

extern "C" orvex::u32 pe_image_entry() {
    constexpr orvex::u32 EFI_UNSUPPORTED = 0x80000003;
    return EFI_UNSUPPORTED;
}
