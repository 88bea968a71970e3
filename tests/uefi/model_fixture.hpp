// What the tests on the firmware model share.
#pragma once

#include <gmock/gmock.h>

#include "tests/uefi/firmware_model.hpp"

namespace orvex::rig {

inline const test_kernel& small_kernel() {
    static const test_kernel kernel;
    return kernel;
}

inline const image& small_image() {
    static const image packed(small_kernel().file());
    return packed;
}

inline testing::AssertionResult boots(firmware_model& firmware) {
    if (firmware.boot(small_image()) != ending::entered_kernel || !firmware.services_are_gone) {
        return testing::AssertionFailure() << "no kernel runs; the console shows\n"
                                           << firmware.console;
    }
    return firmware.has_entered(small_kernel());
}

// Lines of the console.

inline std::string info(const std::string& text) {
    return "EFI stub: " + text + "\n";
}

inline std::string warning(const std::string& text) {
    return info("WARNING: " + text);
}

inline std::string error(const std::string& text) {
    return info("ERROR: " + text);
}

inline void expect_refusal(firmware_model& firmware, u32 status, const std::string& reasons,
                           const image& file = small_image()) {
    EXPECT_EQ(firmware.boot(file), ending::exited);
    EXPECT_EQ(firmware.exit_status, status);
    EXPECT_EQ(firmware.console, reasons + error("efi_stub_entry() failed!"));
}

} // namespace orvex::rig
