// Reads records from the front of some bytes, at any alignment and never past their end.
#pragma once

#include <span>

#include "lib/unaligned.hpp"
#include "orvex/types.hpp"

namespace orvex {

class byte_reader {
public:
    explicit byte_reader(std::span<const u8> bytes) : rest_(bytes) {}

    std::span<const u8> rest() const { return rest_; }

    // Each of these is false, and changes nothing, if too few bytes are left.

    bool skip(u32 count) {
        if (count > rest_.size()) {
            return false;
        }
        rest_ = rest_.subspan(count);
        return true;
    }

    template <class T>
    bool peek(T& value) const {
        if (sizeof value > rest_.size()) {
            return false;
        }
        value = load<T>(rest_.data());
        return true;
    }

    template <class T>
    bool take(T& value) {
        return peek(value) && skip(sizeof value);
    }

private:
    std::span<const u8> rest_;
};

} // namespace orvex
