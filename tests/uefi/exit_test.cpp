// PCI devices, the exit of boot services and the memory map, on the firmware model.
#include "tests/uefi/model_fixture.hpp"

namespace orvex::rig {
namespace {

using testing::_;
using testing::ElementsAre;
using testing::FieldsAre;

// 4 GiB, the distance between islands. It also puts them above what a 32-bit address can hold.
constexpr u64 high = 0x100000000;
const descriptor kernel_memory{memory_type::conventional, 0x1000000, 0x400000};

// Ranges that cannot merge.
std::vector<descriptor> islands(u32 first, u32 count) {
    std::vector<descriptor> map;
    for (u32 i = first; i < first + count; ++i) {
        // Number 0 is the memory that the kernel needs, so a map built from 0 can boot. The others
        // are reserved pages 4 GiB apart, and islands(0, n) followed by islands(n, 8) gives n + 8
        // distinct ranges.
        map.push_back(i == 0 ? kernel_memory : descriptor{memory_type::reserved, high * i, 0x1000});
    }
    return map;
}

TEST(UefiPci, OptionRomsAreChainedInOrder) {
    const bytes first = random_bytes(700, 1);
    const bytes second = random_bytes(33, 2);
    // Devices 1 to 4 must be left out: a size without a ROM, a ROM of size 0, a size just above
    // 0x1000000, and a 64-bit size whose low word is 1 and would pass if the high word were
    // ignored.
    firmware_model firmware({.pci = {{.bus = 5, .rom = first},
                                     {.claimed_rom_size = 10},
                                     {.rom = second, .claimed_rom_size = 0},
                                     {.rom = second, .claimed_rom_size = 0x1000001},
                                     {.rom = second, .claimed_rom_size = high + 1},
                                     {.bus = 6, .rom = second}}});
    ASSERT_TRUE(boots(firmware));
    // The fixed 1 and 2 in the record are the segment and the function that the model's
    // GetLocation gives for each device. The device number is the index in the list above.
    const auto record = [](u16 number, u32 bus, const bytes& rom) {
        return FieldsAre(_, 3,
                         packed(static_cast<u16>(0x1000 + number),
                                static_cast<u16>(0x2000 + number), u64{rom.size()}, u32{1}, bus,
                                u32{number}, u32{2}, rom));
    };
    EXPECT_THAT(extra_records(firmware), ElementsAre(record(0, 5, first), record(5, 6, second)));
    EXPECT_EQ(firmware.console, "");
}

TEST(UefiPci, DmaIsStoppedOnlyOnRequest) {
    // The bridge on bus 0 loses bit 2, bus mastering: 0x107 becomes 0x103. The bridge on bus 1 has
    // command 3, with that bit already clear, so the count of writes stays at 1. Devices off bus 0
    // are disconnected, except the one of class 0x0300.
    const std::vector<pci_device> devices = {
        {0, 0x0604, 0x107}, {1, 0x0604, 3}, {0, 0x0200}, {2, 0x0300}, {2, 0x0380}};
    const auto device = [](u16 command, bool connected) {
        return FieldsAre(_, _, command, _, _, connected);
    };
    firmware_model firmware({.load_options = utf16(u"efi=disable_early_pci_dma"), .pci = devices});
    ASSERT_TRUE(boots(firmware));
    EXPECT_THAT(firmware.hardware.pci,
                ElementsAre(device(0x103, true), device(3, false), device(7, true), device(7, true),
                            device(7, false)));
    EXPECT_EQ(firmware.calls_of("Pci.Write").size(), 1);

    firmware_model unasked({.pci = devices});
    ASSERT_TRUE(boots(unasked));
    EXPECT_THAT(unasked.calls_of("Pci.Read"), testing::IsEmpty());
}

TEST(UefiMemoryMap, TypesAreTranslatedAndNeighboursMerged) {
    platform machine{.memory = {kernel_memory}};
    // One page for each type, without gaps, so neighbours of equal translation must merge: types 1
    // to 4 become a single range of 0x4000.
    for (u32 type = 0; type <= 15; ++type) {
        machine.memory.push_back({type, high + type * 0x1000, 0x1000});
    }
    machine.memory.insert(machine.memory.end(),
                          {{14, high + 0xf000, high},         // merges across the dropped one
                           {14, 3 * high, 0x1000},            // after a gap
                           {14, 3 * high - 0x1000, 0x1000}}); // adjacent, but out of order
    firmware_model firmware(machine);
    ASSERT_TRUE(boots(firmware));
    // The last two ranges touch but stay apart, because a range joins only the one listed before
    // it, and only if it starts at that one's end.
    const std::vector<range> expected = {
        {0x1000000, 0x400000, 1},   {high, 0x1000, 2},
        {high + 0x1000, 0x4000, 1}, {high + 0x5000, 0x2000, 2},
        {high + 0x7000, 0x1000, 1}, {high + 0x8000, 0x1000, 5},
        {high + 0x9000, 0x1000, 3}, {high + 0xa000, 0x1000, 4},
        {high + 0xb000, 0x3000, 2}, {high + 0xe000, high + 0x1000, 7},
        {3 * high, 0x1000, 7},      {3 * high - 0x1000, 0x1000, 7},
    };
    EXPECT_EQ(memory_map(firmware), expected);
}

TEST(UefiMemoryMap, StaleKeyIsRetriedWithAMapOfUpToEightMoreRanges) {
    // The page holds 128 ranges: 120 + 8 just fills it, and 121 + 8 needs an extension for one.
    // The ROM's record, of type 3, ends the chain unless an extension, of type 1, follows it.
    for (const u32 early : {1, 120, 121, 200}) {
        SCOPED_TRACE(early);
        firmware_model firmware(
            {.memory = islands(0, early), .late_memory = islands(early, 8), .pci = {{.rom = {1}}}});
        ASSERT_TRUE(boots(firmware));
        EXPECT_EQ(firmware.calls_of("ExitBootServices").size(), 2);

        const std::vector<range> map = memory_map(firmware);
        ASSERT_EQ(map.size(), early + 8);
        EXPECT_EQ(map.back(), (range{high * (early + 7), 0x1000, 2}));
        EXPECT_EQ(firmware.page().memory_map_count, std::min(early + 8, 128U));
        EXPECT_EQ(extra_records(firmware).back().type, early + 8 > 128 ? 1 : 3);
    }
}

TEST(UefiMemoryMap, ExtensionThatIsNotNeededStaysOutOfTheChain) {
    platform machine{.memory = islands(0, 128)};
    // This starts where island 127 ends, so 129 descriptors merge into 128 ranges.
    machine.memory.push_back({memory_type::reserved, high * 127 + 0x1000, 0x1000});
    firmware_model firmware(machine);
    ASSERT_TRUE(boots(firmware));
    EXPECT_EQ(memory_map(firmware).at(127).length, 0x2000);
    EXPECT_EQ(firmware.page().header.extra_data_list, 0);
}

TEST(UefiMemoryMap, MapThatOutgrowsTheExtensionHalts) {
    for (const u32 early : {120, 130}) {
        firmware_model firmware({.memory = islands(0, early)});
        // The map gains one range at the fifth GetMemoryMap and eight at the first exit: 120 + 9
        // is one too many for the page, and 130 + 9 one too many for room made for 138. A call is
        // recorded before the hooks run, so a count of 5 includes the present one. Returning
        // nullopt leaves the answer to the service itself.
        firmware.intercept([&](const service_call& call) {
            if (call.name == "InstallConfigurationTable") {
                firmware.hardware.late_memory = islands(early + 1, 8);
            } else if (call.name == "GetMemoryMap" && firmware.calls_of(call.name).size() == 5) {
                firmware.hardware.memory = islands(0, early + 1);
            }
            return std::nullopt;
        });
        EXPECT_EQ(firmware.boot(small_image()), ending::halted);
        EXPECT_TRUE(firmware.services_are_gone);
    }
}

TEST(UefiMemoryMap, SecondRefusalHalts) {
    firmware_model firmware({});
    // A refused exit still counts as begun. From then on the model throws on any service but
    // GetMemoryMap and ExitBootServices, so the image can neither print nor leave through Exit.
    firmware.fail("ExitBootServices", status::invalid_parameter);
    EXPECT_EQ(firmware.boot(small_image()), ending::halted);
    EXPECT_EQ(firmware.calls_of("ExitBootServices").size(), 2);
}

} // namespace
} // namespace orvex::rig
