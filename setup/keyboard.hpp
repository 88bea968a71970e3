// The keyboard, through the BIOS.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// Records the shift keys in the page, and makes keys repeat as fast as they can.
void keyboard_set_up();

// Waits for a key and returns its character; 0 for a key that has none.
u8 read_key();

// The same, but gives up with 0 after about 30 seconds.
u8 read_key_timeout();

// Drops the keys that are waiting.
void flush_keys();

} // namespace orvex
