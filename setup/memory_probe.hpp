// Asking the BIOS how much memory there is.
#pragma once

namespace orvex {

// Asks in all three ways, and leaves the answers in the page for the kernel to choose from.
void memory_probe();

} // namespace orvex
