// The script behind `make run`, and the demo kernel that it shows.
#include <gmock/gmock.h>

#include "tests/rig/image.hpp"
#include "tests/rig/test_kernel.hpp"

namespace orvex::rig {
namespace {

using testing::HasSubstr;

const std::string script = ORVEX_SCRIPTS "/run-in-qemu";

// Boots the demo kernel through the script under both kinds of firmware, and looks in its output
// for the command line, the initrd and some lines particular to each firmware.
TEST(RunInQemu, ShowsWhatTheDemoKernelWasHanded) {
    const path demo = image(built("demo-kernel.elf")).file();
    const path initrd = scratch_file("initrd", random_bytes(1234));
    const std::pair<const char*, std::vector<const char*>> cases[] = {
        {"bios", {"video:        text 80x25"}},
        {"uefi", {"Secure Boot:  disabled", "initrd        1234 bytes", "random seed   32 bytes"}},
    };
    for (const auto& [firmware, lines] : cases) {
        // The quotes, blank and comma have a meaning to a shell or in QEMU's options, so finding
        // them unchanged shows that the script passes them on intact.
        const std::string output = must_run({script, demo, firmware, "a \"b, c\"", initrd});
        EXPECT_THAT(output, HasSubstr("command line: a \"b, c\""));
        EXPECT_THAT(output, HasSubstr("initrd:       1234 bytes at "));
        for (const char* line : lines) {
            EXPECT_THAT(output, HasSubstr(line));
        }
    }
}

TEST(RunInQemu, SucceedsOnlyIfTheKernelEndsTheMachine) {
    // The first kernel writes to port 0xf4 and counts as a success. The second faults with no
    // handler to catch it, the third merely halts until its one second is up, and the last is
    // given an initrd named "absent".
    const struct {
        const char* kernel;
        const char* seconds;
        const char* initrd;
        const char* complaint;
    } cases[] = {
        {"xorl %eax, %eax; outb %al, $0xf4", "100", "", ""},
        {"ud2", "100", "", "triple fault"},
        {"", "1", "", "has not ended the machine"},
        {"", "100", "absent", "QEMU failed"},
    };
    for (const auto& [kernel, seconds, initrd, complaint] : cases) {
        const outcome result =
            run({"env", std::string("TIMEOUT=") + seconds, script,
                 image(test_kernel({.before_halt = kernel}).file()).file(), "bios", "", initrd});
        // A row without a complaint expects status 0, and its empty text is found in whatever was
        // printed.
        EXPECT_EQ(result.status, *complaint != '\0' ? 1 : 0) << complaint;
        EXPECT_THAT(result.errors, HasSubstr(complaint));
    }
}

} // namespace
} // namespace orvex::rig
