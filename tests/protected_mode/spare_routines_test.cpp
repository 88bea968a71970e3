// The routines of the protected-mode part that nothing in the image calls.
#include <gmock/gmock.h>

#include "tests/rig/linked_program.hpp"

namespace orvex::rig {
namespace {

using testing::StartsWith;

// Calls single routines of the protected-mode library in the emulator, without a startup that
// would prepare them. The constructor therefore sets up what they share: a boot page in memory,
// active_boot_info pointing to it, the console and the port table. A test then writes its strings
// to fixed addresses, passes these as arguments and reads back memory or the screen.
class SpareRoutines : public testing::Test {
protected:
    static constexpr u32 page_address = 0x10000;
    static constexpr u32 command_line = 0x20000;
    static constexpr u32 text = 0x21000;
    static constexpr u32 buffer = 0x22000;

    SpareRoutines() {
        boot_info_page page{.video{.text_columns = 80, .text_rows = 25}};
        page.header.command_line_address = command_line;
        cpu.write_as(page_address, page);
        cpu.write_as(library.address("active_boot_info"), page_address);
        library.call("console_set_up", {page_address});
        library.call("install_port_io_table");
    }

    // Has to be declared before library, which is constructed from it.
    emulator cpu{UC_MODE_32, 0x800000};
    protected_library library{cpu};
};

TEST_F(SpareRoutines, FormattedErrorLosesOneLineFeed) {
    library.call("console_write_hex32", {0xab12});
    cpu.write_string(text, "%llu %d\n");
    // The arguments are 32-bit words, so %llu takes two of them, low half first: 0 and 1 make
    // 4294967296.
    library.call("fatal_error_format", {text, 0, 1, 7});
    EXPECT_THAT(cpu.screen(), StartsWith("0000ab12\n\n4294967296 7\n\n -- System halted\n"));
}

TEST_F(SpareRoutines, BufferOverflowIsFatal) {
    library.call("report_buffer_overflow");
    EXPECT_THAT(cpu.screen(), StartsWith("\n\ndetected buffer overflow\n\n -- System halted\n"));
}

TEST_F(SpareRoutines, OptionValueComesFromThePagesLine) {
    cpu.write_string(command_line, "a=1 key=value");
    cpu.write_string(text, "key");
    EXPECT_EQ(library.call("find_option_value", {text, buffer, 16}), 5);
    EXPECT_EQ(cpu.read_string(buffer), "value");
}

TEST_F(SpareRoutines, FeaturesAreCollectedOnce) {
    // EAX, ECX and EDX of each leaf.
    const std::map<u32, std::array<u32, 3>> leaves{
        {0, {7, 0, 0}},
        {1, {0x50671, 1 << 4, 1 << 15}},
        {7, {0, 1 << 16, 0}},
        {0x80000000, {0x80000001, 0, 0}},
        {0x80000001, {0, 1 << 6, 1 << 29}},
    };
    u32 queries = 0;
    cpu.on_cpuid([&] {
        // A leaf that is not listed makes at() throw.
        const auto [eax, ecx, edx] = leaves.at(cpu.get(UC_X86_REG_EAX));
        cpu.set(UC_X86_REG_EAX, eax);
        cpu.set(UC_X86_REG_ECX, ecx);
        cpu.set(UC_X86_REG_EDX, edx);
        ++queries;
    });

    std::vector<u32> features;
    for (u32 feature = 0; feature < 704; ++feature) {
        // Only the low byte of the returned word carries the answer.
        if (static_cast<u8>(library.call("cpu_has_feature", {feature})) != 0) {
            features.push_back(feature);
        }
    }
    // A feature number is 32 * word + bit. The 704 calls together may cause only as many CPUID
    // queries as there are leaves.
    EXPECT_THAT(features, testing::ElementsAre(15, 32 + 29, 4 * 32 + 4, 6 * 32 + 6, 16 * 32 + 16));
    EXPECT_EQ(queries, leaves.size());
    // 0x50671 has family 6, model 7 and extended model 5, and the last two combine to 0x57.
    EXPECT_THAT((cpu.read_as<std::array<u32, 3>>(library.address("cpu_state"))),
                testing::ElementsAre(6, 6, 0x57));

    library.call("cpuid_query", {1, 0, buffer, buffer + 4, buffer + 8, buffer + 12});
    EXPECT_THAT((cpu.read_as<std::array<u32, 4>>(buffer)),
                testing::ElementsAre(0x50671, testing::_, 1 << 4, 1 << 15));
}

} // namespace
} // namespace orvex::rig
