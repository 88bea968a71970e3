#pragma once

#include <cstdio>
#include <cstdlib>

namespace orvex::fuzz {

// A broken promise is a finding, like a crash.
inline void require(bool holds, const char* promise) {
    if (!holds) {
        std::fprintf(stderr, "not true: %s\n", promise);
        std::abort();
    }
}

} // namespace orvex::fuzz
