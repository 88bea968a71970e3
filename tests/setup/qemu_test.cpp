// The whole road in QEMU, with its BIOS, its VGA and its own loader.
#include "mkimage/refusal.hpp"
#include "tests/rig/image.hpp"
#include "tests/rig/qemu.hpp"
#include "tests/setup/scripted_pc.hpp"

namespace orvex::rig {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Boots real images in QEMU and checks what the kernel finds on entry, what the screen shows and
// what the serial line carried. The fixture joins a test kernel and an image, sets the video mode
// in the image's header and builds the arguments for QEMU. Tests that need the menu wait for its
// prompt and send keys through the monitor. Where a kernel should start, video_at_entry() waits
// for the halt before anything is read from memory.
constexpr u32 setup_address = 0x10000; // QEMU's choice
constexpr u32 stack_top = setup_address + 0xfff0;

const std::string serial_console = "earlyprintk=ttyS0,115200";

class SetupInQemu : public testing::Test {
protected:
    // Changes the image that the fixture shares, so the mode of the latest call is the one in its
    // header.
    arguments booting(u16 video_mode, const std::string& command_line = serial_console) {
        image_.header().video_mode_request = video_mode;
        return {"-device", "VGA", "-kernel", image_.file(), "-append", command_line};
    }

    // The machine must have halted before its page is read, otherwise the setup could still be
    // filling it. A failure to enter shows the serial output.
    video_mode_info video_at_entry(qemu& vm) {
        vm.wait_for_halt();
        EXPECT_TRUE(vm.has_entered(kernel_)) << vm.serial();
        return vm.page().video;
    }

private:
    // Must stay before image_, whose initializer uses this kernel's file; members are constructed
    // in the order of their declaration.
    test_kernel kernel_;
    image image_{kernel_.file()};
};

void press(qemu& vm, const std::vector<std::string>& keys) {
    for (const std::string& key : keys) {
        // The 1 is the time in milliseconds that the key is held.
        vm.monitor("sendkey " + key + " 1");
    }
}

// Keys are dropped until the prompt has begun to watch the clock.
void wait_for_prompt(qemu& vm) {
    vm.wait_for_serial("or wait 30 sec\r\n");
    wait_until("the clock to be read", [&] {
        // The byte holds the number of the BIOS interrupt that the setup calls. It becomes 0x1a
        // with the first request for the time, which comes after the prompt and so after old keys
        // were dropped.
        return vm.read_as<u8>(setup_address + setup_symbols()["interrupt_vector"]) == 0x1a;
    });
}

TEST_F(SetupInQemu, KernelLearnsAboutTheMachine) {
    // The odd size shows that the length is passed on exactly and not rounded to pages.
    const bytes initrd = random_bytes(5000);
    const std::string command_line = serial_console + " debug root=here";
    qemu vm(booting(vmode_standard, command_line) +
            arguments{"-initrd", scratch_file("initrd", initrd)});
    const video_mode_info video = video_at_entry(vm);
    EXPECT_EQ(vm.serial(), "early console in setup code\r\n");
    EXPECT_THAT(vm.screen(), HasSubstr("\nearly console in setup code\n"));

    const boot_info_page page = vm.page();
    EXPECT_EQ(vm.read_string(page.header.command_line_address), command_line);
    EXPECT_EQ(vm.read(page.header.initrd_address, page.header.initrd_size), initrd);

    constexpr u32 usable_above_1_mib = (255 << 20) - 0x20000; // the BIOS keeps the last 128 KiB
    ASSERT_EQ(page.memory_map_count, 6);
    // This is 639 KiB, the conventional memory below the BIOS's own data area.
    EXPECT_EQ(page.memory_map[0].range_length, 0x9fc00);
    EXPECT_EQ(page.memory_map[1].range_type, memory_kind::reserved);
    EXPECT_EQ(page.memory_map[3].range_base, 0x100000);
    EXPECT_EQ(page.memory_map[3].range_length, usable_above_1_mib);
    EXPECT_EQ(page.memory_map[3].range_type, memory_kind::usable);
    EXPECT_EQ(page.e801_memory_kb, usable_above_1_mib / 1024);
    // The old call reports no more than 63 MiB, though the machine has more.
    EXPECT_EQ(video.legacy_ext_memory_kb, 63 * 1024);

    EXPECT_EQ(video.display_type, display_kind::vga_text);
    EXPECT_THAT((std::array<u32, 4>{video.bios_mode, video.text_columns, video.text_rows,
                                    video.font_height}),
                ElementsAre(3, 80, 25, 16));
}

TEST_F(SetupInQemu, ExtendedTextModesShowTheOldScreen) {
    const struct {
        // The number of lines is rows times font height: 50 * 8, 28 * 14 and 34 * 14. The high bit
        // in 0x8f03 asks for the picture to be cut to the text, hence 392 lines and not 400.
        u16 mode;
        u32 rows, font_height, lines;
    } cases[] = {{0xfffe, 50, 8, 400}, {0x8f03, 28, 14, 392}, {0x0f06, 34, 14, 476}};
    for (const auto& c : cases) {
        SCOPED_TRACE(hex(c.mode));
        qemu vm(booting(c.mode, "debug"));
        const video_mode_info video = video_at_entry(vm);
        EXPECT_EQ(video.text_rows, c.rows);
        EXPECT_EQ(video.font_height, c.font_height);
        EXPECT_THAT(vm.picture_size(), ElementsAre(720, c.lines));
        // Reading as far as the cursor shows both that the old text was carried over and that the
        // cursor stands right behind it.
        EXPECT_THAT(vm.screen(80, video.cursor_row),
                    testing::EndsWith("\nearly console in setup code\n"));
    }
}

TEST_F(SetupInQemu, SetsAVbeGraphicsMode) {
    // VBE modes are requested with 0x200 added, so this is mode 0x117.
    qemu vm(booting(0x317));
    const video_mode_info v = video_at_entry(vm);
    EXPECT_THAT(vm.picture_size(), ElementsAre(1024, 768));
    EXPECT_EQ(v.display_type, display_kind::vbe_frame_buffer);
    EXPECT_THAT(
        (std::array<u32, 5>{v.fb_width, v.fb_height, v.fb_depth, v.fb_line_bytes, v.fb_size}),
        ElementsAre(1024, 768, 16, 2048, 256));
    EXPECT_THAT((std::array{v.red_bits, v.red_shift, v.green_bits, v.green_shift, v.blue_bits}),
                ElementsAre(5, 11, 6, 5, 5));
    // The address must be the one that QEMU itself gives for the adapter's memory.
    EXPECT_THAT(vm.monitor("info pci"), HasSubstr("memory at " + hex(v.fb_base)));
}

TEST_F(SetupInQemu, MenuScansAndTakesAKey) {
    qemu vm(booting(0xfffd));
    wait_for_prompt(vm);
    press(vm, {"ret", "s", "c", "a", "n", "ret"});
    // Waits for the heading of the second list, so that the next keys are typed at the new
    // question.
    vm.wait_for_serial("additional modes: scan\r\nMode: ");
    press(vm, {"x", "backspace", "6", "ret"});
    EXPECT_EQ(video_at_entry(vm).text_rows, 60);
    EXPECT_THAT(vm.picture_size(), ElementsAre(720, 480));
    // The request keeps the key's index, not the number F07 of the entry.
    EXPECT_EQ(vm.page().header.video_mode_request, 6);
    EXPECT_EQ(occurrences(vm.serial(), "0 F00   80x25      VGA   1 F01   80x50      VGA   "), 2);
    EXPECT_THAT(vm.serial(), HasSubstr(" 317 1024x768x16  VESA  "));
    EXPECT_THAT(vm.screen(80, 60), HasSubstr("Booting from ROM"));

    // The memory was zero, so the lowest byte that is not shows what the setup and this BIOS used.
    const bytes stack = vm.read(stack_top - page_size, page_size);
    // The stack grows down from stack_top, so the distance from the first byte that is not 0 to
    // the end is the greatest depth reached.
    const u32 used = stack.end() - std::ranges::find_if(stack, std::identity());
    EXPECT_LE(used, smallest_stack);
    std::cout << "The setup and the BIOS use " << used << " bytes of stack.\n";
}

TEST_F(SetupInQemu, UndefinedModeLeadsToThePrompt) {
    qemu vm(booting(0x3ee));
    wait_for_prompt(vm);
    press(vm, {"spc"});
    EXPECT_EQ(video_at_entry(vm).text_rows, 25);
    // The message must come first, and the prompt follows although the request was not for the
    // menu.
    EXPECT_THAT(vm.serial(), testing::StartsWith("Undefined video mode number: 3ee\r\nPress "));
    EXPECT_EQ(vm.page().header.video_mode_request, 0x0f04);
}

TEST_F(SetupInQemu, RefusesUnsuitableProcessors) {
    const std::string unable = "Unable to boot - please use a kernel appropriate for your CPU.\r\n";
    const std::pair<const char*, std::string> cases[] = {
        {"486", "This kernel requires an i686 CPU, but only detected an i486 CPU.\r\n"},
        {"qemu32,-cmov",
         "This kernel requires the following features not present on the CPU:\r\ncmov \r\n"},
    };
    for (const auto& [cpu, reason] : cases) {
        qemu vm(booting(vmode_standard) + arguments{"-cpu", cpu});
        // A refused processor never enters the kernel, so the test waits for the last line of the
        // message instead.
        vm.wait_for_serial(unable);
        EXPECT_EQ(vm.serial(), reason + unable);
    }
}

} // namespace
} // namespace orvex::rig
