// The startup and the extraction of the shipped image, in machines that QEMU would not give us.
#include <gmock/gmock.h>
#include <numeric>

#include "tests/rig/image.hpp"
#include "tests/rig/linked_program.hpp"

namespace orvex::rig {
namespace {

// Runs the startup and the extraction in a CPU emulator and checks what they leave in memory, on
// the screen and at the ports. A test builds a loader, changes its page or packed image, and calls
// start(), which copies both into the machine and runs it. Later changes to them no longer reach
// the machine, so results are read from cpu.
constexpr u32 page_address = 0x10000;
constexpr u32 command_line = 0x20000;
constexpr u32 system_table = 0x30000;
constexpr u32 config_table = 0x31000;

// What a 32-bit loader sets up. A test changes what it likes, and starts it.
struct loader {
    loader() {
        page.header = packed.header();
        page.video.text_columns = 80;
        page.video.text_rows = 25;
    }

    void start(u32 load_address = 0x100000) {
        cpu.write(load_address, packed.protected_part());
        cpu.write_as(page_address, page);
        cpu.set(UC_X86_REG_ESI, page_address);
        cpu.run(load_address);
    }

    boot_info_page boot() {
        start();
        EXPECT_TRUE(cpu.has_entered(kernel())) << cpu.screen();
        return cpu.page();
    }

    // Matching from the top of the screen also shows that nothing was printed earlier, as the
    // cursor starts at row and column 0.
    void expect_fatal(const std::string& message) {
        EXPECT_THAT(cpu.screen(),
                    testing::StartsWith("\n\n" + message + "\n\n -- System halted\n"));
    }

    static const test_kernel& kernel() {
        static const test_kernel kernel;
        return kernel;
    }

    image packed{kernel().file()};
    boot_info_page page{};
    emulator cpu{UC_MODE_32, 0x39000000};
};

// The output is the load address rounded up to the alignment, but at least 0x1000000: 0x1000001
// with 0x2000 gives 0x1002000, and 0x2200004 with 0x200000 gives 0x2400000.
TEST(Startup, OutputIsTheLoadAddressAlignedAsThePageAsks) {
    const struct {
        u32 load_address;
        u32 alignment;
        u32 output;
    } cases[] = {
        {0xfff000, 0x2000, 0x1000000},    {0x1000000, 0x200000, 0x1000000},
        {0x1000001, 0x2000, 0x1002000},   {0x1001ff0, 0x2000, 0x1002000},
        {0x2200004, 0x200000, 0x2400000}, {0x37e00000, 0x200000, 0x37e00000},
    };
    for (const auto [load_address, alignment, output] : cases) {
        loader loader;
        loader.page.header.load_alignment = alignment;
        loader.start(load_address);
        EXPECT_TRUE(loader.cpu.has_entered(loader::kernel())) << load_address;
        EXPECT_EQ(loader.cpu.load_address(loader::kernel()), output);
    }
}

TEST(Startup, WritesOnlyWhereTheLoaderAllowedIt) {
    loader loader;
    const u32 area_end = 0x1000000 + loader.page.header.required_memory_size;
    const u32 part_end = 0x100000 + loader.packed.protected_part().size();
    // What lies between these ranges may be written: the page, the loaded part and the output
    // area. Text memory at 0xb8000 is off limits, so a boot that prints fails too.
    for (const auto& [start, end] : {std::pair{0U, page_address},
                                     {page_address + page_size, 0x100000},
                                     {part_end, 0x1000000},
                                     {area_end, UINT32_MAX}}) {
        loader.cpu.on_memory_write(
            start, end, [](u32 address, u32) { FAIL() << "a write to " << std::hex << address; });
    }
    loader.boot();
}

TEST(Extraction, StartsWithItsZeroedDataCleared) {
    const linked_program part(built("protected_part.elf"));
    loader loader;
    const u32 size = loader.page.header.required_memory_size;
    // The part moves so that its end meets the end of the output area, and each symbol keeps its
    // distance from protected_part_end.
    const auto moved = [&](const char* name) {
        return 0x1000000 + size - (part["protected_part_end"] - part[name]);
    };
    loader.cpu.write(0x1000000, bytes(size, 0xa5));
    loader.cpu.on_code(moved("extraction_main"), moved("extraction_main") + 1,
                       [&](u32) { loader.cpu.stop(); });
    loader.start();

    const u32 globals = moved("extraction_stack_top");
    EXPECT_THAT(loader.cpu.read(globals, moved("zeroed_data_end") - globals), testing::Each(0));
    EXPECT_EQ(loader.cpu.read_as<u8>(moved("zeroed_data_end")), 0xa5);
}

TEST(Extraction, RefusesAnOutputItCannotUse) {
    // Rounding to 0x1000 leaves 0x1001000 as it is, which is no multiple of 0x2000, the smallest
    // alignment the startup test boots with.
    loader misaligned;
    misaligned.page.header.load_alignment = 0x1000;
    misaligned.start(0x1001000);
    misaligned.expect_fatal("Destination physical address inappropriately aligned");

    loader high;
    high.start(0x38000000);
    high.expect_fatal("Destination address too large");
}

TEST(Extraction, NeverEntersAKernelThatWasNotDecoded) {
    loader loader;
    // 224 = (4 * 5 + 4) * 9 + 8 is the highest valid LZMA properties byte; its lc 8 and lp 4 call
    // for 0x300 << 12 literal probabilities.
    loader.packed.payload()[0] = 224; // tables too large for the heap
    loader.start();
    loader.expect_fatal("Failed to decompress kernel");
}

// The fill of 0x5a shows up any cleared byte. The loader's own page is turned into the expected
// result after the run and compared whole.
TEST(Extraction, SanitisesOnlyAPageWhoseSentinelIsSet) {
    for (const bool sentinel : {false, true}) {
        loader loader;
        auto* const first = reinterpret_cast<u8*>(&loader.page);
        std::fill_n(first, page_size, 0x5a);
        loader.page.header = loader.packed.header();
        loader.page.header.loader_flags = 0xff;
        loader.page.boot_info_sentinel = sentinel ? 0xff : 0;
        boot_info_page result = loader.boot();

        loader.page.header.loader_flags = 0xfd;
        result.startup_stack_word = loader.page.startup_stack_word;
        // Offsets into the page, end excluded. Without the sentinel the span has length 0, so
        // nothing may be cleared.
        const std::pair<u32, u32> cleared[] = {{0x054, 0x058}, {0x070, 0x080}, {0x0c0, 0x13c},
                                               {0x140, 0x1c0}, {0x1eb, 0x1ec}, {0x1ed, 0x1f1},
                                               {0x26c, 0x290}, {0xcd0, 0xd00}, {0xeec, 0x1000}};
        for (const auto& [start, end] : std::span(cleared, sentinel ? std::size(cleared) : 0)) {
            std::fill(first + start, first + end, 0);
        }
        using page_bytes = std::array<u8, page_size>;
        EXPECT_EQ(load<page_bytes>(&result), load<page_bytes>(first));
    }
}

// The last case wants whole words: the mem_encrypt=on inside no_mem_encrypt=on does not count.
// Comparing the entire field also rules out other bits.
TEST(Extraction, TheLaterMemoryEncryptionWordWins) {
    const std::pair<const char*, u16> cases[] = {
        {"mem_encrypt=on", 0x80},
        {"mem_encrypt=off mem_encrypt=on", 0x80},
        {"mem_encrypt=on mem_encrypt=off", 0},
        {"no_mem_encrypt=on", 0},
    };
    for (const auto& [text, flags] : cases) {
        loader loader;
        loader.cpu.write_string(command_line, text);
        loader.page.header.command_line_address = command_line;
        EXPECT_EQ(loader.boot().header.extended_loader_flags, flags) << text;
    }
}

TEST(Extraction, FitsItsStackOnTheWayToTheKernelAndToAFatalError) {
    const linked_program part(built("protected_part.elf"));
    const u32 stack_size = part["extraction_stack_top"] - part["extraction_stack"];
    for (const bool damaged : {false, true}) {
        loader loader;
        loader.page.boot_info_sentinel = 1;
        loader.page.video.cursor_row = 24;
        if (damaged) {
            // Spares the 13-byte LZMA header and the range coder's first byte, which must be 0, so
            // that decoding gets under way before it fails.
            std::ranges::fill(loader.packed.payload().subspan(14), 0x55);
        }
        const u32 end = 0x2000000 + loader.page.header.required_memory_size;
        const u32 top = end - (part["protected_part_end"] - part["extraction_stack_top"]);
        u32 depth = 0;
        loader.cpu.on_code(0x2000000, end, [&](u32) {
            // The difference is unsigned: an ESP above the top would wrap to a huge depth and fail
            // the comparison with stack_size.
            depth = std::max(depth, top - loader.cpu.get(UC_X86_REG_ESP));
        });
        loader.start(0x1f00000);

        EXPECT_EQ(loader.cpu.screen().find("System halted") != std::string::npos, damaged);
        EXPECT_GT(depth, 0);
        EXPECT_LE(depth, stack_size);
        std::cout << "deepest stack: " << depth << " of " << stack_size << " bytes\n";
    }
}

// ---- The ACPI root pointer

enum class checksums { good, first_bad, second_bad };

// Spoils exactly one sum at a time. Byte 8 makes the first 20 bytes add up to 0, or to 1 for
// first_bad, where the 0xff in byte 35 brings all 36 back to 0. For second_bad the first sum is 0
// and the total 0xff. The revision has to be in place before the sum is taken.
void write_rsdp(emulator& cpu, u32 address, u8 revision, checksums sums = checksums::good) {
    bytes rsdp{'R', 'S', 'D', ' ', 'P', 'T', 'R', ' '};
    rsdp.resize(36);
    rsdp[15] = revision;
    rsdp[8] = (sums == checksums::first_bad ? 1 : 0) - std::accumulate(rsdp.begin(), rsdp.end(), 0);
    rsdp[35] = sums == checksums::good ? 0 : 0xff;
    cpu.write(address, rsdp);
}

TEST(Acpi, ScansTheExtendedDataAreaAndThenTheRom) {
    // The area starts at segment * 16 and its first 1 KB is searched. From 0x9fc00 that includes
    // 0x9fff0 as the last slot; from 0x9fbf0 it ends just before it. Segment 0x40 would reach the
    // pointer at 0x500, but one so low is ignored.
    const std::pair<u16, u32> cases[] = {{0x9fc0, 0x9fff0}, {0x9fbf, 0xffff0}, {0x40, 0xffff0}};
    for (const auto& [segment, expected] : cases) {
        loader loader;
        loader.cpu.write_as(0x40e, segment);
        write_rsdp(loader.cpu, 0x500, 0);
        write_rsdp(loader.cpu, 0x9fff0, 2);
        // Three decoys come first: one off the 16-byte grid, one with a wrong first sum, and one
        // of revision 2 with a wrong second sum. Revision 1 has no second sum to fail.
        write_rsdp(loader.cpu, 0xe0008, 0);
        write_rsdp(loader.cpu, 0xe0100, 0, checksums::first_bad);
        write_rsdp(loader.cpu, 0xe0200, 2, checksums::second_bad);
        write_rsdp(loader.cpu, 0xffff0, 1, checksums::second_bad);
        // The 36 bytes at 0xffff0 reach 0x100014, so an image loaded at the usual 0x100000 would
        // overwrite some that the first sum covers.
        loader.start(0x200000);
        EXPECT_EQ(loader.cpu.page().rsdp_physical_address, expected) << segment;
    }
}

const bytes acpi_1{0x30, 0x2d, 0x9d, 0xeb, 0x88, 0x2d, 0xd3, 0x11,
                   0x9a, 0x16, 0x00, 0x90, 0x27, 0x3f, 0xc1, 0x4d};
const bytes acpi_2{0x71, 0xe8, 0x68, 0x88, 0xf1, 0xe4, 0xd3, 0x11,
                   0xbc, 0x22, 0x00, 0x80, 0xc7, 0x3c, 0x88, 0x81};
const bytes other_guid(16, 1);

using config_entries = std::vector<std::pair<bytes, u64>>;

void hand_over_firmware(loader& loader, u32 bits, const config_entries& entries) {
    const u32 word = bits / 8;
    ("EL" + std::to_string(bits)).copy(loader.page.efi_handoff.handoff_signature, 4);
    loader.page.efi_handoff.handoff_system_table = system_table;
    loader.cpu.write_as<u32>(system_table + (bits == 64 ? 0x68 : 0x40), entries.size());
    loader.cpu.write_as<u32>(system_table + (bits == 64 ? 0x70 : 0x44), config_table);
    for (u32 at = config_table; const auto& [guid, table] : entries) {
        loader.cpu.write(at, guid);
        // Writes 8 bytes even for 32 bits. The upper 4 then fall on the next entry's GUID, which
        // the next round writes over, so the order must be ascending.
        loader.cpu.write_as(at + 16, table);
        at += 16 + word;
    }
}

// The acpi_2 table wins even when listed after acpi_1. The ROM is scanned if neither is listed,
// and also if a table address does not fit 32 bits, even under an unrelated GUID, or if
// handoff_map_high is not 0.
TEST(Acpi, AsksTheFirmwareBeforeItScans) {
    constexpr u32 in_rom = 0xe0000;
    const struct {
        u32 bits;
        config_entries entries;
        u32 map_high;
        u32 expected;
    } cases[] = {
        {32, {{acpi_1, 0x111}, {acpi_2, 0x222}}, 0, 0x222},
        {64, {{other_guid, 0x333}, {acpi_1, 0x111}}, 0, 0x111},
        {32, {{other_guid, 0x333}}, 0, in_rom},
        {64, {{other_guid, 1ULL << 32}, {acpi_2, 0x222}}, 0, in_rom},
        {32, {{acpi_2, 0x222}}, 1, in_rom},
    };
    for (const auto& [bits, entries, map_high, expected] : cases) {
        loader loader;
        write_rsdp(loader.cpu, in_rom, 0);
        hand_over_firmware(loader, bits, entries);
        loader.page.efi_handoff.handoff_map_high = map_high;
        EXPECT_EQ(loader.boot().rsdp_physical_address, expected);
    }
}

TEST(Acpi, FirmwareWithoutTablesIsFatal) {
    loader no_system_table;
    hand_over_firmware(no_system_table, 32, {});
    no_system_table.page.efi_handoff.handoff_system_table = 0;
    no_system_table.start();
    no_system_table.expect_fatal("EFI support advertised, but unable to locate system table.");

    loader no_config_table;
    hand_over_firmware(no_config_table, 64, {});
    no_config_table.cpu.write_as<u32>(system_table + 0x70, 0);
    no_config_table.start();
    no_config_table.expect_fatal("EFI config table not found.");
}

// ---- The console

struct console_loader : loader {
    // 225 is one above the highest valid LZMA properties byte and brings up the short message "bad
    // header". The hook holds a pointer to this object, which must therefore stay where it was
    // built.
    console_loader() {
        packed.payload()[0] = 225;
        cpu.on_port_write([this](u16 port, u32 value, u32) { writes.emplace_back(port, value); });
    }

    std::vector<std::pair<u16, u32>> writes;
};

// "bad header" fills its 10 columns exactly and wraps at once, so the two line feeds after it
// leave two blank rows instead of one. The row of # at the end lies below the 30 rows of the
// screen.
TEST(Console, WrapsAndScrollsFromACursorOutsideAMonochromeScreen) {
    console_loader loader;
    loader.page.video = {
        .cursor_col = 200, .cursor_row = 200, .bios_mode = 7, .text_columns = 10, .text_rows = 30};
    loader.cpu.write(0xb0000, bytes(0x1000, '#'));
    loader.start();

    EXPECT_THAT(loader.cpu.screen(10, 31, 0xb0000),
                testing::EndsWith("#\n\nbad header\n\n\n -- System\n halted\n##########\n"));
    EXPECT_EQ(loader.cpu.read_as<u8>(0xb0000 + 2 * 290 + 1), '#') << "an attribute has changed";

    const auto page = loader.cpu.read_as<boot_info_page>(page_address);
    EXPECT_EQ(page.video.cursor_col, 7);
    EXPECT_EQ(page.video.cursor_row, 29);
    using testing::Pair;
    // The cursor is at cell 29 * 10 + 7 = 297, sent as high byte 1 through register 14 and low
    // byte 41 through register 15.
    EXPECT_THAT(std::vector(loader.writes.end() - 4, loader.writes.end()),
                testing::ElementsAre(Pair(0x3b4, 14), Pair(0x3b5, 297 >> 8), Pair(0x3b4, 15),
                                     Pair(0x3b5, 297 & 0xff)));
}

TEST(Console, IsSilentWithoutAScreen) {
    console_loader loader;
    loader.page.video.text_rows = 0;
    loader.start();
    EXPECT_EQ(loader.cpu.screen(), std::string(25, '\n'));
    EXPECT_THAT(loader.writes, testing::IsEmpty());
}

} // namespace
} // namespace orvex::rig
