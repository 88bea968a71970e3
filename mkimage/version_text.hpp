#pragma once

#include <string>

namespace orvex {

constexpr const char* tool_version = "orvex-mkimage " ORVEX_VERSION;

// The release, then the tool and the time (SOURCE_DATE_EPOCH, if set), cut or padded with blanks to
// the length that an image has room for.
std::string make_version_text(const std::string& release);

} // namespace orvex
