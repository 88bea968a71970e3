// What the setup takes from loaders old and new, and what it hands to the protected-mode part.
#include "tests/setup/scripted_pc.hpp"

namespace orvex::rig {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

// Boots the scripted machine as different loaders would leave it, and checks what the setup makes
// of that. The loader structure fixes the segment, stack, heap and command line when the machine
// is constructed; the tests then alter header fields or memory before boot() runs. Afterwards they
// compare registers, the boot information page, the text and the trace of port writes and BIOS
// calls. One test cuts the image short to see that the setup stops before it touches anything
// else.
const std::string early_console = "early console in setup code\n";
const std::string ancient = "WARNING: Ancient bootloader, some functionality may be limited!\n";

// Reads a descriptor table or task register whole. The selector has a meaning for TR and LDTR, the
// limit is what the test looks at for GDTR and IDTR.
uc_x86_mmr table_register(scripted_pc& pc, uc_x86_reg which) {
    uc_x86_mmr value{};
    uc_reg_read(pc.engine(), which, &value);
    return value;
}

TEST(SetupLoader, HandsOverTheSameStateFromAnySegment) {
    for (const u16 segment : {0x0060, 0x1000, 0x4321, 0x9000}) {
        SCOPED_TRACE(segment);
        scripted_pc pc({.segment = segment});
        pc.header.initrd_address = 0x12345678;
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(pc.text(), "");
        EXPECT_THAT(pc.trace, EndsWith(" 70=80 80=0 80=0 f0=0 80=0 f1=0 80=0 "
                                       "a1=ff 80=0 21=fb 80=0 "));

        const cpu_registers cpu = pc.registers();
        EXPECT_EQ(cpu.eax, pc.protected_entry);
        EXPECT_EQ(cpu.esi, pc.address("setup_boot_info"));
        EXPECT_THAT((std::array{cpu.ebx, cpu.ecx, cpu.edx, cpu.ebp, cpu.edi}), testing::Each(0));
        // The stack pointer must have become a linear address, a little below the top that was
        // chosen in real mode.
        EXPECT_LT(pc.address(pc.stack_top()) - cpu.esp, setup_stack_share);
        EXPECT_EQ(cpu.cs, 0x10);
        EXPECT_THAT((std::array{cpu.ds, cpu.es, cpu.fs, cpu.gs, cpu.ss}), testing::Each(0x18));
        EXPECT_EQ(cpu.cr0 & (cr0_paging | 1), 1);
        EXPECT_EQ(cpu.eflags & (interrupt_flag | direction_flag), 0);

        EXPECT_EQ(table_register(pc, UC_X86_REG_TR).selector, 0x20);
        EXPECT_EQ(table_register(pc, UC_X86_REG_LDTR).selector, 0);
        EXPECT_EQ(table_register(pc, UC_X86_REG_IDTR).limit, 0);
        // Five descriptors of 8 bytes end at offset 39, which is 0x27. Selectors 0x10, 0x18 and
        // 0x20 are therefore entries 2, 3 and 4: code, data and task state.
        EXPECT_EQ(table_register(pc, UC_X86_REG_GDTR).limit, 0x27);
        // Loading the task register sets this bit in the descriptor in memory, which turns the
        // access byte 0x89 into 0x8b.
        constexpr u64 busy = u64{2} << 40;
        EXPECT_THAT((pc.read_as<std::array<u64, 5>>(cpu.gdt_base)),
                    testing::ElementsAre(0, 0, 0x00cf9b000000ffff, 0x00cf93000000ffff,
                                         0x0000890010000067 | busy));

        // Behind the video description, the page has nothing but what was asked for.
        boot_info_page expected{};
        expected.video = pc.page().video;
        // These are the registers of the request itself, which come back unchanged here.
        expected.speedstep = {0xe980, 0, 0, 0x47534943};
        expected.header = pc.header;
        const auto* first = reinterpret_cast<const u8*>(&expected);
        // The whole page is compared byte by byte, so a stray write to a reserved field fails as
        // well.
        EXPECT_EQ(pc.read(cpu.esi, page_size), bytes(first, first + page_size));
    }
}

// A stack pointer is rounded down to a multiple of 4, and 0 becomes 0xfffc. Without a stack of the
// loader's own, the heap end counts: 0x7002 + 0x400 is 0x7402, rounded to 0x7400, while 0xfe00 +
// 0x400 overflows 16 bits and gives 0xfffc. In the last three cases the stack goes right above the
// data.
TEST(SetupLoader, ChoosesTheStack) {
    const u32 above_the_data = setup_symbols()["zeroed_data_end"] + smallest_stack;
    const std::pair<loader, u32> cases[] = {
        {{.sp = 0x9003}, 0x9000},
        {{.sp = 0}, 0xfffc},
        {{.stack_in_segment = false, .heap_end_offset = 0x7002}, 0x7400},
        {{.stack_in_segment = false, .heap_end_offset = 0xfe00}, 0xfffc},
        {{.stack_in_segment = false, .heap_end_offset = {}}, above_the_data},
        {{.stack_in_segment = false, .heap_end_offset = 0x3e00}, above_the_data},
        {{.sp = 0x3ff4, .heap_end_offset = {}}, above_the_data},
    };
    for (const auto& [how, top] : cases) {
        scripted_pc pc(how);
        EXPECT_TRUE(pc.boot());
        EXPECT_EQ(pc.stack_top(), top);
        EXPECT_EQ(pc.text(), how.heap_end_offset ? "" : ancient);
    }
}

// The deepest calls are those of printf to a UART, in the menu and in the refusal of a processor.
TEST(SetupLoader, OldLoadersStackHoldsTheDeepestPaths) {
    u32 deepest = 0;
    for (const bool suitable : {true, false}) {
        // The undefined mode leads to the menu, and the UART on the command line sends the text
        // through the serial path too.
        scripted_pc pc({.video_mode = 0x1234,
                        .stack_in_segment = false,
                        .heap_end_offset = {},
                        .command_line = "console=uart,io,0x3f8"});
        pc.cpu.features = suitable ? processor::required_features : 0;
        pc.adapter.vbe_modes = {{0x101, 640, 480, 8}};
        pc.keys = "\rscan\r301\r";
        EXPECT_EQ(pc.boot(), suitable);
        EXPECT_THAT(pc.text(), HasSubstr(suitable ? "6 F07   80x60      VGA" : "fpu cx8 cmov"));
        deepest = std::max(deepest, pc.stack_depth());
    }
    std::cout << "The setup uses " << deepest << " bytes of stack.\n";
}

// The old protocol has a magic number at 0x20 and an offset at 0x22. Offset 0x7fff counts from the
// setup's own segment, giving 0x17fff, but 0x8000 counts from 0x90000, giving 0x98000. An address
// in the new field wins over both. With a wrong magic the address stays 0, and the line is read
// from there.
TEST(SetupLoader, FindsTheCommandLineOfTheOldProtocol) {
    const struct {
        u16 magic, offset;
        u32 new_address, expected;
    } cases[] = {
        {0xa33f, 0x7fff, 0, 0x17fff},
        {0xa33f, 0x8000, 0, 0x98000},
        {0xa33f, 0x7000, 0x30000, 0x30000},
        {0xa33e, 0x7000, 0, 0},
    };
    for (const auto& c : cases) {
        scripted_pc pc({.command_line = "debug", .command_line_address = c.expected});
        pc.header.command_line_address = c.new_address;
        pc.write_as(pc.address(0x20), std::array{c.magic, c.offset});
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(pc.page().header.command_line_address, c.expected);
        EXPECT_EQ(pc.text(), early_console);
    }
}

// The second line starts at the last byte below 1 MiB and is still read to its end. The third
// starts at 1 MiB: its serial option has no effect, though the message is expected.
TEST(SetupLoader, ReadsTheCommandLineOnlyBelow1MiB) {
    const struct {
        const char* line;
        u32 address;
        bool announced, serial;
    } cases[] = {
        {"quiet\tdebug earlyprintk=serial", 0x5432f, true, true},
        {"debugx earlyprintk=serial", 0xfffff, false, true},
        {"quiet earlyprintk=serial", 0x100000, true, false},
    };
    for (const auto& c : cases) {
        scripted_pc pc({.command_line = c.line, .command_line_address = c.address});
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(pc.text(), c.announced ? early_console : "") << c.line;
        // The first write to the UART sets its line control register, 0x3f8 + 3, to 8 data bits
        // without parity.
        EXPECT_EQ(pc.trace.starts_with("3fb=3 "), c.serial) << c.line;
    }
}

// With a hook, the setup must neither clear the interrupt flag nor write to port 0x70. The hook
// spoils EBX, ESI and EDI and sets the direction flag, so the boot succeeds just if the setup
// relies on none of them afterwards.
TEST(SetupLoader, LeavesInterruptsToTheLoadersHook) {
    constexpr u32 hook = 0x3000 * 16 + 0x10;
    scripted_pc pc;
    pc.header.realmode_hook = 0x3000'0010;
    // out 0xe9, al (= 0x42); xor ebx, ebx; xor esi, esi; xor edi, edi; std; retf
    pc.write(hook, bytes{0xb0, 0x42, 0xe6, 0xe9, 0x66, 0x31, 0xdb, 0x66, 0x31, 0xf6, 0x66, 0x31,
                         0xff, 0xfd, 0xcb});
    ASSERT_TRUE(pc.boot());
    EXPECT_THAT(pc.trace, HasSubstr(") e9=42 80=0 f0=0 "));
    EXPECT_THAT(pc.trace, Not(HasSubstr(" 70=")));
    EXPECT_EQ(pc.registers().eflags & (interrupt_flag | direction_flag), interrupt_flag);
}

// What was not loaded holds junk: the variables, and most of the code.
TEST(SetupLoader, SetupLoadedInPartSaysSoOnTheTeletypeAlone) {
    // The last count ends right before the sector that holds the signature.
    for (const u32 sectors : {2U, 5U, setup_symbols()["setup_signature"] / 512}) {
        scripted_pc pc({.command_line = "earlyprintk=serial", .sectors = sectors});
        EXPECT_FALSE(pc.boot());
        EXPECT_EQ(pc.teletype, "\aNo setup signature found...\r\n");
        EXPECT_EQ(pc.trace, "");
    }
}

} // namespace
} // namespace orvex::rig
