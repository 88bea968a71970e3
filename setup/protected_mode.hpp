// Leaving real mode for good.
#pragma once

namespace orvex {

// Jumps to the protected_entry_address with flat segments, A20 open, every interrupt masked and
// ESI = the page.
[[noreturn]] void enter_protected_mode();

} // namespace orvex
