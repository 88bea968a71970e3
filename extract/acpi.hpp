#pragma once

#include "orvex/types.hpp"

namespace orvex {

// The physical address of the ACPI root pointer, or 0. The loader's word counts first, then the
// firmware's, then what a scan of the BIOS areas finds.
u64 find_acpi_rsdp();

} // namespace orvex
