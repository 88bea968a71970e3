// Extending a PCR of the TPM with what the stub receives from outside.
#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

enum class measured : u32 { initrd, load_options };

// EFI_UNSUPPORTED, silently, without a TPM. Any other failure prints a warning.
EFI_STATUS tpm_measure_buffer(u32 address, u32 size, measured what);

} // namespace orvex
