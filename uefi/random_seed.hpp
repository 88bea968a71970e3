// Randomness from the firmware.
#pragma once

#include "uefi/abi/base.hpp"

namespace orvex {

// Installs a random_seed_table of what the firmware's generator, the variable "RandomSeed" and an
// earlier such table give. Seed bytes never stay behind in memory that is freed.
EFI_STATUS collect_random_seed();

// By the firmware's default algorithm.
EFI_STATUS rng_fill(u32 size, u8* buffer);

} // namespace orvex
