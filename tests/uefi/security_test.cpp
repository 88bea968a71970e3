// The Secure Boot state, the random seed and the TPM event log, on the firmware model.
#include "tests/uefi/model_fixture.hpp"

namespace orvex::rig {
namespace {

TEST(UefiSecureBoot, StateFollowsThreeVariables) {
    const auto enforcing_with = [](const std::u16string& name, const variable& value) {
        return std::map<std::u16string, variable>{{u"SecureBoot", {{2}}}, {name, value}};
    };
    const std::string enabled = info("UEFI Secure Boot is enabled.");
    const struct {
        std::map<std::u16string, variable> variables;
        u8 state;
        std::string console;
    } cases[] = {
        {{{u"SecureBoot", {{0}}}}, 2, ""},
        {{{u"SecureBoot", {{1, 0}}}}, 1, error("Could not determine UEFI Secure Boot status.")},
        {enforcing_with(u"SetupMode", {{1}}), 2, ""},
        {enforcing_with(u"SetupMode", {{2}}), 3, enabled},
        {enforcing_with(u"MokSBStateRT", {{1}, 6}), 2, ""},
        {enforcing_with(u"MokSBStateRT", {{1}, 7}), 3, enabled},
        {enforcing_with(u"MokSBStateRT", {{0}, 6}), 3, enabled},
        {enforcing_with(u"MokSBStateRT", {{1, 1}, 6}), 3, enabled},
    };
    for (const auto& [variables, state, console] : cases) {
        firmware_model firmware({.variables = variables});
        ASSERT_TRUE(boots(firmware));
        EXPECT_EQ(static_cast<u8>(firmware.page().secure_boot_state), state);
        EXPECT_EQ(firmware.console, console);
    }
}

TEST(UefiSeed, SourcesAreJoinedInOrder) {
    const bytes rng = random_bytes(32, 1);
    const bytes stored = random_bytes(64, 2);
    const bytes earlier = random_bytes(512, 3);
    const std::map<std::u16string, variable> variable = {{u"RandomSeed", {stored}}};
    const struct {
        platform machine;
        std::string failing;
        bytes seed;
        std::string console;
    } cases[] = {
        {{.rng_output = rng, .earlier_seed = earlier, .variables = variable},
         "",
         packed(rng, stored, earlier)},
        {{.rng_output = rng, .rng_has_raw = false}, "", rng},
        {{.rng_output = rng, .earlier_seed = random_bytes(513)}, "", rng},
        {{.rng_output = rng, .variables = variable}, "GetRNG", stored},
        {{.rng_output = rng, .variables = variable}, "SetVariable", rng},
        {{.earlier_seed = earlier}, "", earlier},
        {{.earlier_seed = earlier, .variables = variable},
         "SetVariable",
         earlier,
         warning("Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable") +
             "EFI stub: WARNING: Retaining bootloader-supplied seed only"},
    };
    for (const auto& [machine, failing, seed, console] : cases) {
        firmware_model firmware(machine);
        firmware.fail(failing, status::device_error);
        ASSERT_TRUE(boots(firmware));
        EXPECT_EQ(random_seed(firmware), seed);
        EXPECT_EQ(firmware.console, console);
        EXPECT_EQ(firmware.hardware.variables.size(), failing == "SetVariable" ? 1 : 0);

        // What stays in the variable store must not reach the kernel, even behind the seed.
        const u32 table = config_table(firmware, seed_table);
        const auto block = firmware.allocations.at(table);
        EXPECT_EQ(block.type, memory_type::acpi_reclaim);
        if (failing == "SetVariable") {
            EXPECT_FALSE(contains(firmware.read(table, block.size), stored));
        }
    }
}

TEST(UefiEventLog, EitherFormatIsCopiedToItsEnd) {
    const firmware_log old_log{packed(tcg_1_2_event(8, bytes(4)), tcg_1_2_event(8, bytes(10))), 36};
    const firmware_log agile_log{packed(spec_id_event(), agile_event(6, 5), agile_event(6, 20)),
                                 69 + 77};
    const bytes later = final_events(2, packed(agile_event(6, 1), agile_event(6, 2)));
    const struct {
        tpm_chip tpm;
        u8 format;
        bytes log;
        u32 final_bytes;
    } cases[] = {
        {{{{1, old_log}, {2, agile_log}}, later}, 2, agile_log.events, 73 + 74},
        {{{{2, agile_log}}}, 2, agile_log.events, 0},
        {{{{1, old_log}}, later}, 1, old_log.events, 0},
        {{{{2, {spec_id_event(), std::nullopt}}}}, 2, {}, 0},
    };
    for (const auto& [tpm, format, log, final_bytes] : cases) {
        firmware_model firmware({.tpm = tpm});
        ASSERT_TRUE(boots(firmware));
        const u32 table = config_table(firmware, event_log_table);
        const auto block = firmware.allocations.at(table);
        EXPECT_EQ(firmware.read(table, block.size),
                  packed(static_cast<u32>(log.size()), final_bytes, format, log, bytes(3)));
        EXPECT_EQ(block.type, memory_type::acpi_reclaim);
    }
}

TEST(UefiEventLog, ImpossibleSizeIsRefused) {
    const bytes event = tcg_1_2_event(8, {});
    const bytes huge = packed(bytes(28), u32{0xffffffff - 32 - 11});
    for (const firmware_log& log :
         {firmware_log{event, -32}, {huge, 0}, {packed(event, huge), 32}}) {
        firmware_model firmware({.tpm = tpm_chip{{{1, log}}}});
        ASSERT_TRUE(boots(firmware));
        EXPECT_EQ(firmware.console, error("Unable to allocate memory for event log"));
        EXPECT_EQ(config_table(firmware, event_log_table), 0);
        for (const service_call& call : firmware.calls_of("AllocatePool")) {
            EXPECT_LT(call[1], page_size);
        }
    }
}

} // namespace
} // namespace orvex::rig
