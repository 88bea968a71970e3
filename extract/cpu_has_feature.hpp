#pragma once

#include "orvex/types.hpp"

namespace orvex {

// Features are numbered as in lib/cpu_features.hpp, from 0 to 703.
bool cpu_has_feature(i32 feature);

} // namespace orvex
