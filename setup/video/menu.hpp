// Asking the user for a video mode.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// Offers the list of modes and returns the number that was typed, which may name none of them.
// vmode_keep if the user declines or is not there.
u16 ask_for_video_mode();

} // namespace orvex
