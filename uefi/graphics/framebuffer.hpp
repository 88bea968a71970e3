#pragma once

#include "orvex/boot_info_page.hpp"

namespace orvex {

// Fills the video_mode_info from the Graphics Output Protocol, in the mode that was asked for, or
// else from UGA Draw. With neither it is left all zero.
void describe_framebuffer(boot_info_page& page);

} // namespace orvex
