// Boot code as it was linked, for tests that need to find something in it by name.
#pragma once

#include <map>

#include "tests/rig/emulator.hpp"

namespace orvex::rig {

class linked_program {
public:
    explicit linked_program(const path& elf);

    // By the bare name, without namespace or parameters.
    u32 operator[](const std::string& name) const;

    void load(emulator& cpu, u32 base) const;

private:
    path file_;
    std::map<std::string, u32> symbols_;
};

// The protected-mode part in an emulator, linked with the routines that nothing calls as well.
class protected_library {
public:
    explicit protected_library(emulator& cpu);

    u32 address(const std::string& name) const { return base + program_[name]; }

    // Runs the routine until it returns or halts, and gives EAX.
    u32 call(const std::string& name, const std::vector<u32>& parameters = {});

private:
    static constexpr u32 base = 0x400000; // the stack lies below

    emulator& cpu_;
    linked_program program_{built("whole_protected_part.elf")};
};

} // namespace orvex::rig
