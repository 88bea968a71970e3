// Setting the mode that a loader asks for, describing it, and carrying the screen over.
#include "mkimage/refusal.hpp"
#include "tests/setup/scripted_pc.hpp"

namespace orvex::rig {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// The cursor and mode queries with which the setup looks at the screen; mode_set takes them as its
// end mark.
const std::string record_state = "int10(300) int10(f00) ";

// What was done between the probes, of an adapter without VBE, and the second look at the screen.
std::string mode_set(const scripted_pc& pc) {
    const std::string probes_end = "int10(4f00) ";
    const auto start = pc.trace.find(probes_end) + probes_end.size();
    return pc.trace.substr(start, pc.trace.find(record_state, start) - start);
}

std::array<u32, 2> geometry(scripted_pc& pc) {
    const video_mode_info video = pc.page().video;
    return {video.text_columns, video.text_rows};
}

TEST(SetupVideo, DescribesEachAdapter) {
    const struct {
        adapter_kind kind;
        u8 mode, display_type;
        u16 ega_info, font_height, rows;
    } cases[] = {
        {adapter_kind::cga, 3, 0, 0x10, 0, 25},
        {adapter_kind::monochrome, 7, 0, 0x10, 0, 25},
        {adapter_kind::ega, 3, 0, 0x03, 16, 43},
        {adapter_kind::vga, 3, 1, 0x03, 16, 43},
    };
    for (const auto& c : cases) {
        scripted_pc pc({.video_mode = 0x0f04});
        pc.adapter.kind = c.kind;
        // Bit 7 of the reported mode has to be dropped, 0x83 to 3. The 43 rows reach the setup
        // through 0x484, which set_mode leaves alone below an EGA, so the older adapters are
        // expected to show 25.
        pc.adapter.bios_modes[3] = {.rows = 43, .reported_as = 0x83};
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(mode_set(pc), "");

        const video_mode_info video = pc.page().video;
        EXPECT_EQ(video.bios_mode, c.mode);
        EXPECT_EQ(video.display_type, display_kind{c.display_type});
        EXPECT_EQ(video.ega_info_bx, c.ega_info);
        EXPECT_EQ(video.font_height, c.font_height);
        EXPECT_THAT(geometry(pc), ElementsAre(80, c.rows));
        EXPECT_THAT((std::array{video.cursor_col, video.cursor_row}), ElementsAre(0x46, 0x18));
    }
}

TEST(SetupVideo, NotesAHiddenCursorAndThePage) {
    // A cursor is hidden by bit 5 of its first line, as in 0x2007, or by a first line beyond the
    // last: 0x0726 runs from 7 to 6 once the upper three bits are masked. 0x4707 runs from 7 to 7
    // and shows.
    for (const auto& [shape, hidden] : {std::pair{0x4707, 0}, {0x2007, 1}, {0x0726, 1}}) {
        scripted_pc pc;
        pc.adapter.cursor_shape = shape;
        // The page is BH, 2; the 0x55 in BL must not leak into it.
        pc.services[{0x10, 0x0f00}] = [](bios_registers& r) { r = {0x5003, 0x0255}; };
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(pc.page().video.video_flags, hidden) << hex(shape);
        EXPECT_EQ(pc.page().video.display_page, 2);
    }
}

TEST(SetupVideo, ShapesTheVgaLayouts) {
    const std::string mode_3 = "int10(f00) int10(3) ";
    // The adapter ignores font calls and still reports 25 rows, so these counts come from the
    // setup: 400 lines make 50 rows of 8 or 28 of 14, and the 350 of an EGA make 43.
    const std::string font_8 = "int10(1112) int10(1200,20) int10(1201,34) int10(100,0,607) ";
    const std::string font_14 = "int10(1111) int10(1201,34) int10(100,0,b0c) ";
    // In a word write the low byte is the register and the high byte its value: c11 puts 0x0c into
    // 0x11.
    const std::string lines_480 = "3cc? 3d4=c11 3d4=b06 3d4=3e07 3d4=ea10 3d4=df12 3d4=e715 "
                                  "3d4=416 3cc? 3c2=e7 ";
    // Clears bit 7 of register 0x11, the lock on registers 0 to 7. The adapter has no answer for
    // it, so 0xff is read and 0x7f written.
    const std::string unlock = "3cc? 3d4=11 3d5? 3d4=7f11 ";
    // Register 0x12 gets the low byte of the last visible line: 30 rows of 16 end at 479, 0x1df,
    // and 34 of 14 at 475, 0x1db. Bits 8 and 9 go to bits 1 and 6 of register 7: 25 rows of 16 end
    // at 399, 0x18f, so the 0xff read there becomes 0xbf, while 43 end at 687, 0x2af, and give
    // 0xfd.
    const struct {
        u16 request;
        u8 rows;
        std::string steps;
        adapter_kind kind = adapter_kind::vga;
    } cases[] = {
        {0xffff, 25, mode_3},
        {0xfffe, 50, mode_3 + font_8},
        {0xfffe, 43, mode_3 + font_8, adapter_kind::ega},
        {0x0000, 25, "int10(f00) int10(7) ", adapter_kind::monochrome},
        {0x0f02, 43, mode_3 + "int10(1201,30) int10(3) " + font_8},
        {0x0003, 28, mode_3 + font_14},
        {0x1e50, 30, mode_3 + lines_480 + "3cc? 3d4=3e07 3d4=df12 "},
        {0x0f06, 34, mode_3 + lines_480 + font_14 + "3cc? 3d4=3e07 3d4=db12 "},
        {0x0f07, 60, mode_3 + lines_480 + font_8 + "3cc? 3d4=3e07 3d4=df12 "},

        // With the height fixed, at 16 lines a row. The last takes its rows from the BIOS.
        {0x8f00, 25, mode_3 + unlock + "3d4=8f12 3d4=7 3d5? 3d4=bf07 "},
        {0x8001, 43, mode_3 + font_8 + unlock + "3d4=af12 3d4=7 3d5? 3d4=fd07 ", adapter_kind::ega},
        {0x8107, 25, "int10(7) int10(f00) 3cc? 3b4=11 3b5? 3b4=7f11 3b4=8f12 3b4=7 3b5? 3b4=bf07 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.request));
        scripted_pc pc({.video_mode = c.request});
        pc.adapter.kind = c.kind;
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(mode_set(pc), c.steps);
        EXPECT_THAT(geometry(pc), ElementsAre(80, c.rows));
        EXPECT_EQ(pc.page().header.video_mode_request, c.request);
    }
}

TEST(SetupVideo, UndefinedModeCostsAMessageAndAWait) {
    constexpr u16 refused_by_the_bios = 0x311;
    constexpr u16 banked = 0x312;
    constexpr u16 unknown_to_vbe = 0x8313;
    constexpr u16 not_on_an_ega = 0x0f02;
    // VBE modes are requested with 0x200 added: 0x311 means 0x111.
    for (const u16 request : std::initializer_list<u16>{refused_by_the_bios, banked, unknown_to_vbe,
                                                        not_on_an_ega, 3, 0x150, 0x180, 0x8f04}) {
        scripted_pc pc({.video_mode = request});
        pc.adapter.kind = adapter_kind::ega;
        // 0x1b is the default 0x9b without bit 7, which stands for a linear frame buffer.
        pc.adapter.vbe_modes = {{0x111}, {.number = 0x112, .attributes = 0x1b}};
        // Takes the place of the adapter's mode set. 0x4111 is mode 0x111 with the linear frame
        // buffer bit, and a nonzero AH reports failure.
        pc.services[{0x10, 0x4f02}] = [](bios_registers& r) {
            r.eax = r.ebx == 0x4111 ? 0x024f : 0x004f;
        };
        // No keys are scripted, so a blocking read would throw: the wait has to end without one.
        ASSERT_TRUE(pc.boot());
        EXPECT_THAT(pc.text(), testing::StartsWith("Undefined video mode number: " +
                                                   hex(request).substr(2) + "\nPress <ENTER>"));
        // The request is replaced by 0x0f04, which keeps the current mode.
        EXPECT_EQ(pc.page().header.video_mode_request, 0x0f04);
        EXPECT_EQ(pc.page().video.display_type, display_kind::other);
        EXPECT_THAT(geometry(pc), ElementsAre(80, 25));
        EXPECT_THAT(pc.trace, Not(HasSubstr("3cc? ")));
    }
}

TEST(SetupVideo, DescribesAFrameBuffer) {
    const bytes direct = {5, 11, 6, 5, 4, 1, 2, 15};
    const bytes narrow = {6, 0, 6, 0, 6, 0, 6, 0};
    const bytes wide = {8, 0, 8, 0, 8, 0, 8, 0};
    const struct {
        u8 depth;
        u32 capabilities;
        bool optional_functions;
        bytes colours;
    } cases[] = {
        {16, 1, true, direct}, {8, 1, true, wide}, {8, 2, true, narrow}, {8, 1, false, narrow}};
    for (const auto& c : cases) {
        // Without a heap the mode is in no list.
        scripted_pc pc({.video_mode = 0x311, .heap_end_offset = {}});
        pc.adapter.vbe_modes = {{0x111, 800, 600, c.depth}};
        pc.adapter.vbe_capabilities = c.capabilities;
        // Eight bits a colour take both capability bit 0 and a working 0x4f08. An empty service
        // leaves AX at 0x4f08, not the success code 0x004f, so 6 bits are expected, and 0x4f0a
        // likewise yields no address.
        if (!c.optional_functions) {
            pc.services[{0x10, 0x4f08}] = pc.services[{0x10, 0x4f0a}] = [](bios_registers&) {};
        }
        ASSERT_TRUE(pc.boot());
        EXPECT_THAT(pc.trace, HasSubstr("int10(4f02,4111) "));

        const video_mode_info v = pc.page().video;
        EXPECT_EQ(v.display_type, display_kind::vbe_frame_buffer);
        EXPECT_THAT((std::array<u32, 8>{v.fb_width, v.fb_height, v.fb_depth, v.fb_line_bytes,
                                        v.fb_base, v.fb_size, v.fb_pages, v.vbe_mode_attrs}),
                    ElementsAre(800, 600, c.depth, 4096, 0xe0000000, 0x80, 3, 0x9b));
        // ESI holds the address of the page at the jump, and video_mode_info starts the page, so
        // offsetof alone finds the field.
        EXPECT_EQ(pc.read(pc.registers().esi + offsetof(video_mode_info, red_bits), 8), c.colours);
        EXPECT_EQ(v.vbe_pm_seg << 16 | v.vbe_pm_off, c.optional_functions ? 0xc0004321 : 0);
        // These still describe the text screen from before, although the adapter itself now
        // reports mode 0x6a.
        EXPECT_EQ(v.bios_mode, 3);
        EXPECT_THAT(geometry(pc), ElementsAre(80, 25));
    }
}

TEST(SetupVideo, CarriesTheScreenOver) {
    const struct {
        const char* name;
        u16 request;
        u32 columns, rows;
        u16 cursor;
        adapter_kind kind = adapter_kind::vga;
        u16 columns_before = 80;
    } cases[] = {
        {"taller", 0x0f01, 80, 50, 0x1846},
        {"narrower and shorter", 0x0101, 39, 20, 0x1326},
        {"wider, by VBE", 0x030a, 132, 43, 0x1846},
        {"larger than the window", 0x030b, 255, 255, 0x1846},
        {"from 41 columns", 0x030a, 132, 43, 0x1846, adapter_kind::vga, 41},
        {"monochrome", 0xffff, 80, 25, 0x1846, adapter_kind::monochrome},
        {"from colour to monochrome", 0x0107, 80, 25, 0x1846},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_pc pc({.video_mode = c.request});
        pc.adapter.kind = c.kind;
        // A smaller screen pulls the cursor in: on 39 by 20, row 24, column 70 becomes row 19,
        // column 38, which is 0x1326.
        pc.adapter.bios_modes[1] = {39, 20};
        pc.adapter.bios_modes[3].columns = c.columns_before;
        pc.adapter.vbe_modes = {vbe_text_mode(0x10a, 132, 43), vbe_text_mode(0x10b, 255, 255)};
        ASSERT_TRUE(pc.boot());
        EXPECT_THAT(geometry(pc), ElementsAre(c.columns, c.rows));
        EXPECT_EQ(pc.adapter.cursor, c.cursor);
        EXPECT_EQ(pc.page().video.cursor_row << 8 | pc.page().video.cursor_col, c.cursor);

        const auto window = pc.read_as<std::array<u16, 0x4000>>(pc.adapter.text_base());
        // The window holds 0x4000 cells. At 255 columns that is 64 whole rows, and the last 64
        // cells keep what the mode set left.
        const u32 rows = std::min<u32>(c.rows, window.size() / c.columns);
        for (u32 i = 0; i < window.size(); ++i) {
            const u32 row = i / c.columns;
            const u32 column = i % c.columns;
            const bool saved = row < 25 && column < c.columns_before;
            // Old cells are counted by the old width: on 39 columns cell 39 starts row 1 and holds
            // old cell 80. Places beyond the old screen are blanks, 0x720, which can be told from
            // the 0x700 of a cleared cell.
            const u16 restored =
                saved ? scripted_adapter::first_screen_cell(row * c.columns_before + column)
                      : 0x720;
            ASSERT_EQ(window[i], row < rows ? restored : scripted_adapter::cleared_cell) << i;
        }
    }
}

TEST(SetupVideo, SavesTheScreenOnlyIfTheHeapHasRoom) {
    // Room for the 2000 cells and 256 more, 4512 bytes. 0x200 is taken off since heap_end_offset
    // counts from the entry jump.
    const u16 enough = setup_symbols()["zeroed_data_end"] + (80 * 25 + 256) * 2 - 0x200;
    for (const u16 heap_end : {enough, static_cast<u16>(enough - 1)}) {
        scripted_pc pc({.heap_end_offset = heap_end});
        ASSERT_TRUE(pc.boot());
        const bool saved = heap_end == enough;
        EXPECT_EQ(pc.read_as<u16>(0xb8000),
                  saved ? scripted_adapter::first_screen_cell(0) : scripted_adapter::cleared_cell);
        // Without a saved screen the cursor stays where the mode set put it, at home.
        EXPECT_EQ(pc.page().video.cursor_row, saved ? 0x18 : 0);
    }
}

} // namespace
} // namespace orvex::rig
