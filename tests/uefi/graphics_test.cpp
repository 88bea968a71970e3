// The frame buffer, on the firmware model.
#include "tests/uefi/model_fixture.hpp"

namespace orvex::rig {
namespace {

using testing::EndsWith;
using testing::IsEmpty;

constexpr std::array<u32, 4> masks_24 = {0xff0000, 0xff00, 0xff, 0};

// Size and position of red, green, blue and the rest.
const bytes bgr_colours = {8, 16, 8, 8, 8, 0, 8, 24};

bytes video_info(u16 width, u16 height, u16 depth, u64 base, u16 line_bytes, const bytes& colours,
                 u16 pages, u32 capabilities) {
    return packed(bytes(0x0f), u8{0x70}, u16{0}, width, height, depth, static_cast<u32>(base),
                  static_cast<u32>(height * line_bytes), u32{0}, line_bytes, colours, u32{0}, pages,
                  u16{0}, capabilities, static_cast<u32>(base >> 32), u16{0});
}

bytes video_after_boot(const platform& machine) {
    firmware_model firmware(machine);
    EXPECT_TRUE(boots(firmware));
    return firmware.read(firmware.registers().esi, 64);
}

TEST(UefiGraphics, EveryPixelFormatIsDescribed) {
    const struct {
        graphics_mode mode;
        u16 depth;
        u16 pixel_bytes;
        bytes colours;
    } cases[] = {
        {{640, 480, pixels::rgb, masks_24}, 32, 4, {8, 0, 8, 8, 8, 16, 8, 24}},
        {{640, 480, pixels::bgr}, 32, 4, bgr_colours},
        {{640, 480, pixels::masks, {0xf800, 0x7e0, 0x1f, 0}}, 16, 2, {5, 11, 6, 5, 5, 0, 0, 0}},
        {{640, 480, pixels::masks, {0x7c00, 0x3e0, 0x1f, 0}}, 15, 2, {5, 10, 5, 5, 5, 0, 0, 0}},
        {{640, 480, pixels::masks, {0xff000000, 0xff00, 0xff, 0}},
         24,
         4,
         {8, 24, 8, 8, 8, 0, 0, 0}},
        {{640, 480, pixels::masks, {0xff00, 0xff0000, 0xff000000, 0}},
         24,
         4,
         {8, 8, 8, 16, 8, 24, 0, 0}},
    };
    for (const auto& [mode, depth, pixel_bytes, colours] : cases) {
        EXPECT_EQ(video_after_boot({.displays = {{{mode}}}}),
                  video_info(640, 480, depth, 0xc0000000, 648 * pixel_bytes, colours, 1, 1));
    }
    EXPECT_EQ(video_after_boot({.displays = {{.modes = {{8, 6}}, .frame_buffer = 0x480000000}}}),
              video_info(8, 6, 32, 0x480000000, 64, bgr_colours, 1, 3));
}

TEST(UefiGraphics, ConsoleGoesBeforeTheFirstUsableDisplay) {
    const display blt_only{.modes = {{1, 1, pixels::blt_only}}, .shows_console = true};
    const display first{.modes = {{2, 2}}};
    const display second{.modes = {{3, 3}}};
    const display console{.modes = {{4, 4}}, .shows_console = true};
    EXPECT_EQ(video_after_boot({.displays = {blt_only, first, second}})[0x12], 2);
    EXPECT_EQ(video_after_boot({.displays = {first, console}})[0x12], 4);
    EXPECT_EQ(video_after_boot({.displays = {blt_only}}), bytes(64));
}

TEST(UefiGraphics, UgaServesWhenNoGopDoesAndPrefersPci) {
    EXPECT_EQ(video_after_boot({.displays = {{{{1, 1, pixels::blt_only}}}},
                                .uga_screens = {{640, 480}, {1024, 768, true}, {800, 600, true}}}),
              video_info(1024, 768, 32, 0, 0, bgr_colours, 0, 0));
    EXPECT_EQ(video_after_boot({.uga_screens = {{640, 480}, {800, 600}}}),
              video_info(640, 480, 32, 0, 0, bgr_colours, 0, 0));
}

TEST(UefiGraphics, RequestChoosesTheMode) {
    const display screen{.modes = {{1024, 768, pixels::rgb},
                                   {800, 600},
                                   {800, 600, pixels::rgb}, // the current one
                                   {1024, 768, pixels::masks, masks_24},
                                   {1024, 768},
                                   {1920, 1080, pixels::masks, masks_24},
                                   {1920, 1080},
                                   {1080, 1920},
                                   {2560, 1600, pixels::blt_only}},
                         .current = 2};
    const std::string no_match = error("Couldn't find requested mode");
    const struct {
        std::u16string request;
        u32 mode;
        std::string console;
    } cases[] = {
        {u"mode=4", 4, ""},
        {u"mode=2", 2, ""},
        {u"mode=8", 2, error("Invalid PixelFormat")},
        {u"mode=9", 2, error("Requested mode is invalid")},
        {u"800x600", 2, ""},
        {u"800x600-bgr", 1, ""},
        {u"1024x768", 0, ""},
        {u"1024x768-24", 3, ""},
        {u"1920x1080-32", 6, ""},
        {u"1920x1080-rgb", 2, no_match},
        {u"2560x1600", 2, no_match},
        {u"auto", 6, ""},
    };
    for (const auto& [request, mode, console] : cases) {
        SCOPED_TRACE(testing::PrintToString(request));
        firmware_model firmware(
            {.load_options = utf16(u"video=efifb:" + request), .displays = {screen}});
        ASSERT_TRUE(boots(firmware));
        EXPECT_EQ(firmware.hardware.displays[0].current, mode);
        EXPECT_EQ(firmware.calls_of("SetMode").size(), mode != screen.current ? 1 : 0);
        EXPECT_EQ(firmware.page().video.fb_width, screen.modes[mode].width);
        EXPECT_EQ(firmware.console, console);
    }
}

TEST(UefiGraphics, ListShowsEvenWhenQuietAndWaitsTenSeconds) {
    const platform machine{.load_options = utf16(u"quiet video=efifb:list"),
                           .displays = {{{{1024, 768},
                                          {800, 600, pixels::blt_only},
                                          {640, 480, pixels::masks, masks_24},
                                          {320, 200, pixels::rgb},
                                          {1, 2, 4}}}}};
    firmware_model firmware(machine);
    ASSERT_TRUE(boots(firmware));
    EXPECT_EQ(firmware.console, "Available graphics modes are 0-4\n"
                                "  * = current mode\n"
                                "  - = unusable mode\n"
                                "Mode   0 * : Resolution 1024x768-bgr\n"
                                "Mode   1  -: Resolution 800x600-blt\n"
                                "Mode   2   : Resolution 640x480-24\n"
                                "Mode   3   : Resolution 320x200-rgb\n"
                                "Mode   4  -: Resolution 1x2-xxx\n"
                                "\nPress any key to continue (or wait 10 seconds)\n");
    const service_call timer = firmware.calls_of("SetTimer").at(0);
    EXPECT_EQ(timer[1], 2);
    EXPECT_EQ(timer.wide(2), 100'000'000);
    EXPECT_THAT(firmware.calls_of("ReadKeyStroke"), IsEmpty());

    firmware_model no_keyboard(machine);
    no_keyboard.write_as<u32>(no_keyboard.system_table + 0x24, 0);
    ASSERT_TRUE(boots(no_keyboard));
    EXPECT_THAT(no_keyboard.console,
                EndsWith(error("Unable to read key, continuing in 10 seconds")));
    EXPECT_EQ(no_keyboard.calls_of("Stall").at(0)[0], 10'000'000);
}

} // namespace
} // namespace orvex::rig
