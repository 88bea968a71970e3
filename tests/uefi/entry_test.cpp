// The entry, the page, the command line and the kernel's place, on the firmware model.
#include "tests/rig/linked_program.hpp"
#include "tests/uefi/model_fixture.hpp"

namespace orvex::rig {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::IsEmpty;

// These four are bits of the attribute word in a UEFI memory descriptor. The first two steer the
// kernel's placement, and the last two are what the memory attribute protocol is asked to set or
// clear.
constexpr u64 more_reliable = 0x10000;
constexpr u64 hot_pluggable = 0x100000;
constexpr u64 read_only = 0x20000;
constexpr u64 no_execute = 0x4000;

descriptor free_memory(u64 start, u64 length, u64 attributes = 0) {
    return {memory_type::conventional, start, length, attributes};
}

// The base, the length and the bits of each call.
std::vector<std::array<u64, 3>> attribute_calls(firmware_model& firmware, const std::string& name) {
    std::vector<std::array<u64, 3>> found;
    for (const service_call& call : firmware.calls_of(name)) {
        // Arguments are 32-bit stack words, so a 64-bit one takes two: after the protocol pointer
        // in word 0, the base is words 1 and 2, the length 3 and 4, the bits 5 and 6.
        found.push_back({call.wide(1), call.wide(3), call.wide(5)});
    }
    return found;
}

TEST(UefiEntry, PageHoldsWhatTheStubSaysAndZerosElsewhere) {
    firmware_model firmware({.load_options = utf16(u"mem_encrypt=on")});
    ASSERT_TRUE(boots(firmware));
    EXPECT_EQ(firmware.console, "");

    const u32 map = config_table(firmware, memory_map_table);
    // The page starts as zeros, so a byte that the stub sets outside the fields put below fails
    // the comparison.
    bytes expected(page_size);
    const auto put = [&](u32 offset, const auto&... fields) {
        std::ranges::copy(packed(fields...), &expected[offset]);
    };
    // The descriptors begin 20 bytes into the installed table. Two are in use, 2 * 56 = 112 bytes,
    // while the block checked at the end of the test has room for ten, which leaves eight spare
    // for a map that grows.
    put(0x1c0, std::string("EL32"), firmware.system_table, u32{56}, u32{1}, map + 20, u32{2 * 56});
    put(0x1e0, u32{0x8000});
    put(0x1e8, u8{1});
    put(0x1ec, u8{2});
    put(0x1f2, u16{1});
    put(0x1fa, u16{0xffff});
    put(0x210, u8{0x21});
    put(0x228, firmware.page().header.command_line_address, u32{0x7fffffff});
    put(0x236, u16{0x80});
    put(0x2d0, u64{0}, u64{0x2000000}, u32{1});
    EXPECT_EQ(firmware.read(firmware.registers().esi, page_size), expected);

    EXPECT_EQ(command_line(firmware), "mem_encrypt=on");
    EXPECT_EQ(firmware.allocations.at(0x1000000).type, memory_type::loader_code);
    EXPECT_EQ(firmware.allocations.at(firmware.registers().esi).type, memory_type::loader_data);
    EXPECT_THAT(firmware.allocations.at(map),
                FieldsAre(20 + 10 * 56, memory_type::acpi_reclaim, true));
}

TEST(UefiEntry, FalseSystemTableIsNeverCalled) {
    firmware_model firmware({});
    // Byte 7 is the top byte of the 8-byte signature, so a check of the low half alone would miss
    // the change. The image has to return, because Exit is itself reached through the table.
    firmware.write_as<u8>(firmware.system_table + 7, 0);
    EXPECT_EQ(firmware.boot(small_image()), ending::returned);
    EXPECT_EQ(firmware.exit_status, status::invalid_parameter);
    EXPECT_THAT(firmware.calls, IsEmpty());
}

TEST(UefiEntry, BootsSilentlyWithoutAConsole) {
    firmware_model firmware({.offered_initrd = bytes(9)});
    // This slot holds the console output pointer. Printing through it without a test for 0 would
    // read the null page, where the model's guard throws.
    firmware.write_as<u32>(firmware.system_table + 0x2c, 0);
    EXPECT_TRUE(boots(firmware));
}

TEST(UefiEntry, DamagedPayloadFreesItsBlockAndQuietHidesTheWarning) {
    image damaged = small_image();
    damaged.corrupt_payload();
    firmware_model firmware({.load_options = utf16(u"quiet")});
    expect_refusal(firmware, status::load_error, error("Failed to decompress kernel"), damaged);
    // A booted kernel's block is found at 0x1000000 in the first test. Freeing erases the entry,
    // so its absence is the sign that the failed load gave the block back.
    EXPECT_FALSE(firmware.allocations.contains(0x1000000));
}

TEST(UefiLoadOptions, WholeLoadOptionIsMeasuredAsGivenAndUnwrappedWithOneWarning) {
    const bytes option = load_option(utf16(u"caf\u00e9 initrd=a"));
    firmware_model firmware(
        {.load_options = option, .boot_volume = volume{{u"a", {1, 2}}}, .tpm = tpm_chip{}});
    ASSERT_TRUE(boots(firmware));
    EXPECT_EQ(command_line(firmware), "caf\xc3\xa9 initrd=a");
    EXPECT_EQ(initrd(firmware), (bytes{1, 2}));
    EXPECT_EQ(firmware.console,
              warning("[Firmware Bug]: LoadOptions is an EFI_LOAD_OPTION descriptor") +
                  warning("[Firmware Bug]: Using OptionalData as a workaround") +
                  info("Loaded initrd from command line option"));
    // The measured data is the whole descriptor, although the command line holds only the text
    // unwrapped from it. 52 is the length that the event states in its first word, by which the
    // model reads it.
    EXPECT_THAT(firmware.measurements, ElementsAre(FieldsAre(option, testing::SizeIs(52))));
}

TEST(UefiLoadOptions, NullBufferIsEmptyWhateverItsSize) {
    firmware_model firmware({.load_options = bytes(100), .tpm = tpm_chip{}});
    // Only the pointer is cleared, and the size beside it still says 100. Reading by the size
    // alone would touch the null page and throw.
    firmware.write_as<u32>(firmware.loaded_image + 0x1c, 0);
    ASSERT_TRUE(boots(firmware));
    EXPECT_EQ(command_line(firmware), "");
    EXPECT_THAT(firmware.calls_of("HashLogExtendEvent"), IsEmpty());
}

TEST(UefiPlacement, KernelTakesTheFirstSuitableSlot) {
    // Slots are multiples of 0x200000, from 0x1000000 up and below 0x20000000: 0x1100000 rounds up
    // to 0x1200000, but 0x1fe01000 rounds to 0x20000000 and is lost. Map order decides, not the
    // lowest address, except that a more reliable range goes first if it is large enough and a
    // hot-pluggable one is passed over. A length of 1 << 44 is 1 << 32 pages, and 0x101000000 has
    // 0x1000000 in its low word, so both would mislead arithmetic cut to 32 bits.
    const struct {
        std::vector<descriptor> memory;
        u32 address; // 0: there is none
    } cases[] = {
        {{free_memory(0, 0x2000000)}, 0x1000000},
        {{free_memory(0x1100000, 0x1000000)}, 0x1200000},
        {{free_memory(0x5000000, 0x400000), free_memory(0x1000000, 0x400000)}, 0x5000000},
        {{free_memory(0x1000000, 0x4000), free_memory(0x2000000, 0x400000)}, 0x2000000},
        {{free_memory(0x1000000, 0x400000), free_memory(0x3000000, 0x400000, more_reliable)},
         0x3000000},
        {{free_memory(0x1000000, 0x400000), free_memory(0x3000000, 0x1000, more_reliable)},
         0x1000000},
        {{free_memory(0x1000000, 0x400000, hot_pluggable), free_memory(0x1fd00000, 1ULL << 44)},
         0x1fe00000},
        {{free_memory(0x1fe01000, 0x8000000), free_memory(0x101000000, 0x8000000)}, 0},
        {{{memory_type::boot_services_data, 0x1000000, 0x1000000}, free_memory(0, 0x1000000)}, 0},
    };
    for (const auto& [memory, address] : cases) {
        SCOPED_TRACE(memory[0].start);
        firmware_model firmware({.memory = memory});
        if (address == 0) {
            expect_refusal(firmware, status::out_of_resources,
                           error("Failed to decompress kernel"));
        } else {
            EXPECT_TRUE(boots(firmware));
            EXPECT_EQ(firmware.load_address(small_kernel()), address);
        }
    }
}

TEST(UefiPlacement, CodeBecomesReadOnlyAndExecutable) {
    firmware_model firmware(
        {.memory = {free_memory(0x1400000, 0x400000)}, .protects_memory = true});
    ASSERT_TRUE(boots(firmware));
    // The matchers also fix the number of calls: one to set and one to clear, both for the first
    // page of the block and nothing beyond it.
    EXPECT_THAT(attribute_calls(firmware, "SetMemoryAttributes"),
                ElementsAre(ElementsAre(0x1400000, page_size, read_only)));
    EXPECT_THAT(attribute_calls(firmware, "ClearMemoryAttributes"),
                ElementsAre(ElementsAre(0x1400000, page_size, no_execute)));
}

// The routines that the image calls with one set of arguments, or not at all.
struct stub_routines : firmware_model {
    explicit stub_routines(const platform& description) : firmware_model(description) {
        // The image's entry does not run in these tests, so the variable holding the system table
        // is filled by hand. The library member is already constructed when this body runs.
        write_as(library.address("stub_system_table"), system_table);
    }

    // Results go here, above the guarded null page and below the service stubs at 0x10000, so that
    // writing them needs no allocation.
    static constexpr u32 answer = 0x9000;
    protected_library library{*this};
};

TEST(UefiRoutines, SeedChoosesAmongAllSlots) {
    // 4 slots and 12, the last of which ends at the limit.
    stub_routines stub(
        {.memory = {free_memory(0x1000000, 0xec0000), free_memory(0x1e000000, 0x22000000)}});
    // The expected slot is seed * 16 >> 32. 0x3fffffff gives 3, the last slot of the first range,
    // at 0x1000000 + 3 * 0x200000. 0x40000000 gives 4, the first of the second range, and
    // 0xffffffff gives 15, at 0x1e000000 + 11 * 0x200000 = 0x1f600000.
    for (const auto& [seed, address] :
         {std::pair{0x3fffffffU, 0x1600000U}, {0x40000000, 0x1e000000}, {0xffffffff, 0x1f600000}}) {
        EXPECT_EQ(stub.library.call("alloc_at_random_slot", {0x8c0000, 0x200000, stub.answer, seed,
                                                             1, 0x1000000, 0x1fffffff}),
                  status::success);
        EXPECT_EQ(stub.read_as<u32>(stub.answer), address);
    }
}

TEST(UefiRoutines, RemappingDependsOnWhetherTheRegionWasExecutable) {
    for (const u64 before : {u64{0}, no_execute}) {
        stub_routines stub({.protects_memory = true, .memory_attributes = before});
        // Of the 0x9000 bytes the first 0x2000 are code, which leaves 0x7000 from 0x5002000. The
        // code becomes read-only either way. The rest needs no_execute only if the region lacked
        // it, and the code needs it cleared only if the region had it.
        stub.library.call("remap_image_regions", {0x5000000, 0x9000, 0x2000});
        std::vector<std::array<u64, 3>> set = {{0x5000000, 0x2000, read_only}};
        std::vector<std::array<u64, 3>> cleared;
        if (before == no_execute) {
            cleared.push_back({0x5000000, 0x2000, no_execute});
        } else {
            set.push_back({0x5002000, 0x7000, no_execute});
        }
        EXPECT_EQ(attribute_calls(stub, "SetMemoryAttributes"), set);
        EXPECT_EQ(attribute_calls(stub, "ClearMemoryAttributes"), cleared);
    }
}

TEST(UefiRoutines, RngFillNeedsAGenerator) {
    // The model answers unsupported to a request for the raw algorithm, so the bytes can only come
    // from a request that names no algorithm.
    stub_routines with({.rng_output = random_bytes(40), .rng_has_raw = false});
    EXPECT_EQ(with.library.call("rng_fill", {40, with.answer}), status::success);
    EXPECT_EQ(with.read(with.answer, 40), random_bytes(40));

    // An empty rng_output makes the model offer no generator protocol, so here it is the lookup
    // that fails.
    stub_routines without({});
    EXPECT_EQ(without.library.call("rng_fill", {40, without.answer}), status::not_found);
}

} // namespace
} // namespace orvex::rig
