// The check of the processor.
#include "tests/setup/scripted_pc.hpp"

namespace orvex::rig {
namespace {

// Boots the scripted machine once for each row of a table of processors, and checks whether the
// setup accepts the processor, mends it by writing to a model-specific register, or refuses it. A
// row gives the processor, the words of required features and the command line, which the test
// puts into the machine before it boots. The text on the screen and the start of the trace must
// then equal the row's strings.
constexpr u32 pae = 1U << 6;
constexpr u32 cx8 = 1U << 8;
constexpr u32 cmov = 1U << 15;
constexpr u32 sse = 3U << 25;
constexpr u32 usual = processor::required_features;

const std::string unable = "Unable to boot - please use a kernel appropriate for your CPU.\n";

std::string too_old(const std::string& name) {
    return "This kernel requires an i686 CPU, but only detected an " + name + " CPU.\n" + unable;
}

// Each name brings its own trailing space, so even a single name is followed by a space and then
// the line feed.
std::string lacking(const std::string& names) {
    return "This kernel requires the following features not present on the CPU:\n" + names + "\n" +
           unable;
}

const std::string erratum = "This 32-bit kernel can not run on this Xeon Phi x200\n"
                            "processor due to a processor erratum.  Use a 64-bit\n"
                            "kernel, or enable PAE in this 32-bit kernel.\n\n";
const std::string pae_disabled =
    "WARNING: PAE disabled. Use parameter 'forcepae' to enable at your own risk!\n";

struct cpu_case {
    const char* name;
    processor cpu;
    std::string text;
    // Hexadecimal number=value pairs, each followed by a space. The high half 12345678 is the same
    // in every value, so a write must preserve it. In the low half, c083 is c001 with bits 1 and 7
    // set, and 4001 is c001 with bit 15 cleared.
    std::string msr_writes;

    // Two fix-ups are for kernels that need more, so those cases change the table in the image.
    std::array<u32, 2> required = {usual, 0};
    std::string command_line;
};

// A missing bit that has no name is shown as word:bit, so 0x80000001 in word 1 gives 1:0 and 1:31.
// TransmetaHidingTooLittle is refused even after its two writes, because cmov stays missing.
const cpu_case cpu_cases[] = {
    {"I386", {.alignment_check = false, .vendor = ""}, too_old("i386")},
    {"I486WithoutCpuid", {.vendor = ""}, too_old("i486")},
    {"I586", {.signature = 0x0543, .features = usual & ~cmov}, too_old("i586")},
    {"Family15", {.signature = 0x0f29}, ""},
    {"LongModeOfAnyFamily", {.signature = 0x0400, .long_mode = true}, ""},
    {"NoFeatures", {.features = 0}, lacking("fpu cx8 cmov ")},

    {"PhiX200", {.signature = 0x50671, .long_mode = true}, erratum + lacking("")},
    {"PhiX200LackingAFeature", {.signature = 0x50671, .features = usual & ~cx8}, lacking("cx8 ")},
    {"SameModelOfAnotherVendor", {.vendor = "AuthenticAMD", .signature = 0x50671}, ""},

    {"Centaur",
     {.vendor = "CentaurHauls", .signature = 0x0660, .features = usual & ~cx8},
     "",
     "msr1107=123456780000c083 "},
    {"EarlyCentaur",
     {.vendor = "CentaurHauls", .signature = 0x0650, .features = usual & ~cx8},
     lacking("cx8 ")},
    {"CentaurLackingMore", {.vendor = "CentaurHauls", .features = 1}, lacking("cx8 cmov ")},

    {"Transmeta",
     {.vendor = "GenuineTMx86", .features = 1, .hidden_features = cx8 | cmov},
     "",
     "msr80860004=12345678ffffffff msr80860004=123456780000c001 "},
    {"TransmetaHidingTooLittle",
     {.vendor = "GenuineTMx86", .features = 1, .hidden_features = cx8},
     lacking("cmov "),
     "msr80860004=12345678ffffffff msr80860004=123456780000c001 "},
    {"NoFixupIfAnotherWordLacks",
     {.vendor = "GenuineTMx86", .features = usual & ~cx8, .hidden_features = cx8},
     lacking("cx8 1:0 1:31 "),
     "",
     {usual, 0x80000001}},

    {"Amd",
     {.vendor = "AuthenticAMD", .hidden_features = sse},
     "",
     "msrc0010015=1234567800004001 ",
     {usual | sse}},
    {"AmdLackingMore",
     {.vendor = "AuthenticAMD", .features = usual & ~cmov, .hidden_features = sse},
     lacking("cmov 0:25 0:26 "),
     "",
     {usual | sse}},

    {"PentiumM", {.signature = 0x0690}, pae_disabled + lacking("0:6 "), "", {usual | pae}},
    {"PentiumMForced",
     {.signature = 0x06d0},
     "WARNING: Forcing PAE in CPU flags\n",
     "",
     {usual | pae},
     "forcepae"},
    {"OtherModelCannotBeForced", {}, lacking("0:6 "), "", {usual | pae}, "forcepae"},
};

class SetupCpu : public testing::TestWithParam<cpu_case> {};

TEST_P(SetupCpu, IsAcceptedMendedOrRefused) {
    const cpu_case& c = GetParam();
    scripted_pc pc({.command_line = c.command_line});
    pc.cpu = c.cpu;
    if (c.required != std::array{usual, 0U}) {
        pc.write_as(pc.address("required_feature_words"), c.required);
    }
    // The ending decides, not the presence of text: PentiumMForced prints a warning and still
    // counts as accepted.
    const bool accepted = !c.text.ends_with(unable);
    EXPECT_EQ(pc.boot(), accepted);
    EXPECT_EQ(pc.text(), c.text);
    // After a refusal the memory query does not come, so find() returns npos and substr() yields
    // the whole trace. Nothing but the register writes may then be in it.
    EXPECT_EQ(pc.trace.substr(0, pc.trace.find("int15(e820")), c.msr_writes);
    EXPECT_EQ(occurrences(pc.trace, "int15(e980"), accepted ? 1 : 0);
}

// The name of a row becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(, SetupCpu, testing::ValuesIn(cpu_cases),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace orvex::rig
