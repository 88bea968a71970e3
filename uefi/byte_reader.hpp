// Reads records from the front of some bytes, at any alignment and never past their end.
#pragma once

#include <span>

#include "lib/memory.hpp"

namespace orvex {

class byte_reader {
public:
    explicit byte_reader(std::span<const u8> bytes) : rest_(bytes) {}

    std::span<const u8> rest() const { return rest_; }

    // Each of these is false, and changes nothing, if too few bytes are left.

    bool skip(u32 count) { return take(nullptr, count); }

    template <class T>
    bool take(T& value) {
        return take(&value, sizeof value);
    }

    template <class T>
    bool peek(T& value) const {
        return byte_reader(rest_).take(value);
    }

private:
    bool take(void* copy, u32 count) {
        if (count > rest_.size()) {
            return false;
        }
        if (copy != nullptr) {
            memcpy(copy, rest_.data(), count);
        }
        rest_ = rest_.subspan(count);
        return true;
    }

    std::span<const u8> rest_;
};

} // namespace orvex
