// The prompt, the list of modes and the line that the user types.
#include "tests/setup/scripted_pc.hpp"

namespace orvex::rig {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

// Drives the video menu through scripted keys and compares the text on the screen with what a user
// should see. Most tests set up an adapter and its VBE or BIOS modes, then call show_list(), which
// asks for the menu, boots, and returns the text after the first prompt. The mode finally taken is
// read from the request in the boot information page. The trace shows which BIOS calls were made
// to find the modes.
constexpr u16 ask = 0xfffd;
constexpr u16 keep = 0x0f04;

const std::string prompt =
    "Press <ENTER> to see video modes available, <SPACE> to continue, or wait 30 sec\n";
const std::string heading = "Mode: Resolution:  Type: ";
const std::string question = "Enter a video mode or \"scan\" to scan for additional modes: ";

// Asks for the list, and types what follows.
std::string show_list(scripted_pc& pc, const std::string& input = "\r") {
    pc.header.video_mode_request = ask;
    pc.keys = "\r" + input;
    EXPECT_TRUE(pc.boot());
    return pc.text().substr(pc.text().find(prompt) + prompt.size());
}

// The numbers run on from 0x100, and the list shows them with 0x200 added, so the twelfth mode,
// 0x10b, appears as 30B.
std::vector<vbe_mode> graphics_modes(u16 count) {
    std::vector<vbe_mode> modes;
    for (u16 number = 0x100; modes.size() < count; ++number) {
        modes.push_back({number});
    }
    return modes;
}

// A wrong key rings the bell and starts the 30 seconds anew, so "xy" takes 20 + 20 + 30. A key
// without a character, read as 0, continues just as the space does.
TEST(SetupMenu, PromptKeepsTheModeUnlessEnterIsPressed) {
    const struct {
        std::string keys, answer;
        u32 seconds;
    } cases[] = {{"", "", 30}, {" ", "", 20}, {{'\0'}, "", 20}, {"xy", "\a\a", 20 + 20 + 30}};
    for (const auto& c : cases) {
        scripted_pc pc({.video_mode = ask});
        // If the setup did not empty the keyboard buffer first, this Enter would open the list.
        pc.waiting_keys = {'\r', 'q'}; // pressed too early
        pc.keys = c.keys;
        pc.seconds_before_key = 20;
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(pc.text(), prompt + c.answer);
        EXPECT_EQ(pc.seconds_passed(), c.seconds);
        EXPECT_EQ(pc.page().header.video_mode_request, keep);
        // Keeping the mode must not set it again, which would clear the screen.
        EXPECT_THAT(pc.trace, Not(HasSubstr("int10(3) ")));
    }
}

// The key in front counts the entries without gaps, while the numbers skip F04, which stands for
// the current mode. So F05 has key 4.
TEST(SetupMenu, ListsWhatTheAdapterHas) {
    const std::pair<adapter_kind, std::string> cases[] = {
        {adapter_kind::cga, "0 F00   80x25      CGA/MDA/HGC\n"},
        {adapter_kind::ega, "0 F00   80x25      EGA   \n"
                            "1 F01   80x43      EGA   \n"},
        {adapter_kind::vga, "0 F00   80x25      VGA   \n"
                            "1 F01   80x50      VGA   \n"
                            "2 F02   80x43      VGA   \n"
                            "3 F03   80x28      VGA   \n"
                            "4 F05   80x30      VGA   \n"
                            "5 F06   80x34      VGA   \n"
                            "6 F07   80x60      VGA   \n"},
    };
    const auto list_of = [](const std::string& items) {
        return heading + "\n" + items + question + "\n";
    };
    for (const auto& [kind, items] : cases) {
        scripted_pc pc;
        pc.adapter.kind = kind;
        EXPECT_EQ(show_list(pc), list_of(items));
    }
}

// Version 0x0102 is enough for the list to be read. Of these modes three pass, and the seven VGA
// modes before them take the keys 0 to 6, so the key 9 means 3FF, the mode 0x1ff.
TEST(SetupMenu, OffersOnlyVbeModesThatAKernelCanUse) {
    scripted_pc pc;
    pc.adapter.vbe_version = 0x0102;
    pc.adapter.vbe_modes = {
        {.number = 0x101, .depth = 8, .memory_model = 4},
        {.number = 0x102, .planes = 4},
        {.number = 0x103, .memory_model = 5},
        {.number = 0x104, .attributes = 0x1b}, // banked only
        {.number = 0x105, .attributes = 0x9a}, // not supported
        {.number = 0x106, .attributes = 0x0b}, // text that the BIOS cannot write
        {.number = 0x107, .x = 0},             // listed, but neither shown nor counted
        {.number = 0x200},
        vbe_text_mode(0x109, 132, 25),
        {0x1ff, 1024, 768, 32},
    };
    EXPECT_THAT(show_list(pc, "9\r"), HasSubstr("VGA   \n"
                                                "7 301  640x480x8   VESA  \n"
                                                "8 309  132x25      VESA  \n"
                                                "9 3FF 1024x768x32  VESA  \n" +
                                                question));
    EXPECT_EQ(pc.page().video.fb_width, 1024);
}

// Without an end mark the list stops at the end of its segment. Ten numbers of 2 bytes from 0xffeb
// end at 0xffff, and the one byte left is not read as a number. The small heap has 3 * 8 + 7
// bytes, since its end is the given offset plus 0x200: three records of 8 bytes fit, and the last
// 7 bytes are too few.
TEST(SetupMenu, VbeListEndsWhereItMust) {
    const u16 heap_start = setup_symbols()["zeroed_data_end"];
    const struct {
        const char* name;
        loader how;
        u16 version, list_offset;
        u32 listed;
    } cases[] = {
        {"old version", {}, 0x0101, 0x100, 0},
        {"no end mark", {}, 0x0300, 0x10000 - 2 * 10, 10},
        {"no end mark, odd offset", {}, 0x0300, 0xffff - 2 * 10, 10},
        {"no heap", {.heap_end_offset = {}}, 0x0300, 0x100, 0},
        {"small heap", {.heap_end_offset = heap_start + 3 * 8 + 7 - 0x200}, 0x0300, 0x100, 3},
        {"stack in the heap", {.sp = static_cast<u16>(heap_start + 0x400)}, 0x0300, 0x100, 0},
    };
    for (const auto& c : cases) {
        scripted_pc pc(c.how);
        pc.adapter.vbe_modes = graphics_modes(10);
        pc.adapter.vbe_version = c.version;
        pc.adapter.vbe_list_offset = c.list_offset;
        EXPECT_EQ(occurrences(show_list(pc), "VESA"), c.listed) << c.name;
        // A mode that finds no room is not even asked about.
        EXPECT_EQ(occurrences(pc.trace, "int10(4f01"), c.listed) << c.name;
    }
}

// Seven VGA modes and 12 others make 19 entries in one column; the twentieth entry switches to
// three. The digits and letters give 36 keys, so with 39 entries z marks the 36th and the last
// three have none, though they still have numbers.
TEST(SetupMenu, LongListHasThreeColumnsAndRunsOutOfKeys) {
    const std::pair<u16, std::string> cases[] = {
        {12, "VESA  \ni 30B  640x480x16  VESA  \n"},
        {13, "VESA  \ni 30B  640x480x16  VESA  j 30C  640x480x16  VESA  \n"},
        {32, "z 31C  640x480x16  VESA  \n"
             "  31D  640x480x16  VESA    31E  640x480x16  VESA    31F  640x480x16  VESA  \n"},
    };
    for (const auto& [vbe_modes, ending] : cases) {
        scripted_pc pc;
        pc.adapter.vbe_modes = graphics_modes(vbe_modes);
        const std::string list = show_list(pc);
        EXPECT_EQ(occurrences(list, heading), vbe_modes + 7 < 20 ? 1 : 3);
        EXPECT_THAT(list, EndsWith(ending + question + "\n"));
    }
}

// One or two characters followed by Enter can pick an entry, as K does for the entry 20, and the
// request keeps that index. Longer input is read as a number.
TEST(SetupMenu, ReadsAKeyOrANumber) {
    const struct {
        std::string typed, echo;
        u16 number;
    } cases[] = {
        {"\r", "\n", keep},
        {"K\r", "K\n", 20},
        {"f01\r", "f01\n", 0x0f01},
        {std::string("\b0 -[@\xe1\0F0123\b3\r", 16), "0F01\b \b3\n", 0x0f03},
        {"zzzz\r ", "zzzz\nUndefined video mode number: 5553\n" + prompt, keep},
        {"fffd\r ", "fffd\nUndefined video mode number: fffd\n" + prompt, keep},
    };
    for (const auto& c : cases) {
        scripted_pc pc;
        pc.adapter.vbe_modes = graphics_modes(14);
        EXPECT_THAT(show_list(pc, c.typed), EndsWith(question + c.echo));
        EXPECT_EQ(pc.page().header.video_mode_request, c.number);
    }
}

// A mode passes if it reports its own number, bit 7 aside, and its registers look like colour
// text. That leaves 0x14 and 0x7f, listed with 0x100 added. The second scan repeats the list
// without trying the modes again.
TEST(SetupMenu, ScanAddsTheTextModesOfTheBiosOnce) {
    scripted_pc pc;
    pc.adapter.bios_modes.insert({
        {0x13, {}},
        {0x14, {132, 25}},
        {0x20, {.attribute_mode_control = 0x01}},
        {0x21, {.graphics_miscellaneous = 0x05}},
        {0x22, {.cursor_low = 1}},
        {0x23, {.reported_as = 0x55}},
        {0x7f, {.columns = 100, .rows = 37, .reported_as = 0xff}},
    });
    const std::string found = "VGA   \n"
                              "7 114  132x25      BIOS  \n"
                              "8 17F  100x37      BIOS  \n" +
                              question;
    EXPECT_EQ(occurrences(show_list(pc, "ScAn\rscan\r\r"), found), 2);
    EXPECT_EQ(occurrences(pc.trace, "int10(14) "), 1);
    EXPECT_THAT(pc.trace,
                HasSubstr("int10(23) int10(f00) int10(3) int10(24) int10(f00) int10(25)"));

    // The mode is kept, but the scan has cleared its screen.
    EXPECT_EQ(pc.page().video.bios_mode, 3);
    // Cell 1999 is the last of 80 * 25, at 2 bytes a cell, so the old text must have been put back
    // to the end.
    EXPECT_EQ(pc.read_as<u16>(0xb8000 + 2 * 1999), scripted_adapter::first_screen_cell(1999));
}

TEST(SetupMenu, ScanTriesNothingOnACgaOrWithoutAHeap) {
    scripted_pc cga;
    cga.adapter.kind = adapter_kind::cga;
    scripted_pc heapless({.heap_end_offset = {}});
    for (scripted_pc* pc : {&cga, &heapless}) {
        // The question comes once for the first list and once after the scan.
        EXPECT_EQ(occurrences(show_list(*pc, "scan\r\r"), question), 2);
        EXPECT_THAT(pc->trace, Not(HasSubstr("int10(14) ")));
    }
}

} // namespace
} // namespace orvex::rig
