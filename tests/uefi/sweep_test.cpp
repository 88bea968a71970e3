// Each firmware call of a full boot fails in turn. The model itself catches what a crash or a
// careless clean-up would do; here the kernel's page is checked, and every visible consequence is
// compared with a list.
#include <sstream>

#include "mkimage/refusal.hpp"
#include "tests/uefi/model_fixture.hpp"

namespace orvex::rig {
namespace {

using story = std::vector<std::string>;

const bytes first_file = random_bytes(4000, 1);
const bytes second_file = random_bytes(200, 2);

// The calls that end without the kernel, or that print what a sound boot does not, in their order.
struct sweep_case {
    const char* name;
    platform machine;
    story consequences;
};

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// Empty for a boot that looks like a sound one.
std::string consequence(const firmware_model& firmware, ending end, const std::string& usual) {
    std::string text;
    for (const std::string& line : lines_of(firmware.console)) {
        if (usual.find(line) == std::string::npos) {
            text += " [" + line.substr(std::string("EFI stub: ").size()) + "]";
        }
    }
    if (end == ending::exited) {
        return text + " exit " + hex(firmware.exit_status);
    }
    return end == ending::entered_kernel ? text : text + " halt";
}

// All that is allocated is what the kernel is told about, and the reverse.
void expect_no_leak(firmware_model& firmware) {
    const loader_header header = firmware.page().header;
    std::set<u32> known = {firmware.registers().esi, firmware.load_address(small_kernel()),
                           header.command_line_address, header.initrd_address,
                           firmware.read_as<u32>(firmware.loaded_image + 0x1c) - 1};
    for (const guid_text& table : {memory_map_table, initrd_table, seed_table, event_log_table}) {
        known.insert(config_table(firmware, table));
    }
    for (const extra_record& record : extra_records(firmware)) {
        known.insert(record.address);
    }
    known.erase(0);
    std::set<u32> allocated;
    for (const auto& entry : firmware.allocations) {
        allocated.insert(entry.first);
    }
    EXPECT_EQ(allocated, known);
}

void expect_sound_page(firmware_model& firmware, const platform& machine) {
    ASSERT_TRUE(firmware.services_are_gone);
    EXPECT_TRUE(firmware.has_entered(small_kernel()));
    EXPECT_EQ(command_line(firmware).size(), machine.load_options.size() / 2);
    EXPECT_EQ(memory_map(firmware).size(), firmware.hardware.memory.size());
    if (machine.offered_initrd || machine.boot_volume) {
        EXPECT_EQ(initrd(firmware), packed(first_file, second_file));
    }
    EXPECT_NE(firmware.page().secure_boot_state, secure_boot::not_filled_in);
}

// After an exit no initrd is left but one that was published, and no page without a command line.
void expect_pages_given_back(firmware_model& firmware) {
    const auto data_blocks = std::ranges::count_if(firmware.allocations, [](const auto& entry) {
        return !entry.second.is_pool && entry.second.type == memory_type::loader_data;
    });
    const bool has_page = firmware.console.ends_with(error("efi_stub_entry() failed!"));
    const bool has_initrd = firmware.console.find("exit_boot() failed!") != std::string::npos &&
                            (firmware.hardware.offered_initrd || firmware.hardware.boot_volume);
    EXPECT_EQ(data_blocks, has_page + has_initrd);
}

class UefiSweep : public testing::TestWithParam<sweep_case> {};

TEST_P(UefiSweep, EveryFailureHasItsConsequence) {
    const platform& machine = GetParam().machine;
    firmware_model sound(machine);
    ASSERT_TRUE(boots(sound));

    story consequences;
    for (u32 index = 0; index < sound.calls.size(); ++index) {
        const std::string& name = sound.calls[index].name;
        SCOPED_TRACE("call " + std::to_string(index) + ", " + name);
        firmware_model firmware(machine);
        firmware.intercept([&](const service_call&) {
            const u32 failure = name == "ConvertTextToDevicePath" ? 0 : status::device_error;
            return firmware.calls.size() == index + 1 ? std::optional(failure) : std::nullopt;
        });
        const ending end = firmware.boot(small_image());

        EXPECT_EQ(end == ending::halted, firmware.exit_has_begun && !firmware.services_are_gone);
        EXPECT_EQ(firmware.open_objects.size(), name.starts_with("Close") ? 1 : 0);
        if (end == ending::entered_kernel) {
            expect_sound_page(firmware, machine);
            if (!name.starts_with("Free")) {
                expect_no_leak(firmware);
            }
        } else if (end == ending::exited) {
            expect_pages_given_back(firmware);
        }
        const std::string text = name == "OutputString" && end == ending::entered_kernel
                                     ? ""
                                     : consequence(firmware, end, sound.console);
        if (!text.empty() && (consequences.empty() || consequences.back() != name + text)) {
            consequences.push_back(name + text);
        }
    }
    EXPECT_EQ(consequences, GetParam().consequences);
}

std::string fatal(const std::string& reasons, const std::string& status = "0x80000007") {
    return reasons + " [ERROR: efi_stub_entry() failed!] exit " + status;
}

std::string initrd_failure(const std::string& reason, const std::string& status = "0x80000007") {
    return fatal(reason + " [ERROR: Failed to load initrd: " + status + "]", status);
}

const std::string load_error = "0x80000001";
const std::string no_kernel = " [ERROR: Failed to decompress kernel]";
const std::string no_exit = " [ERROR: exit_boot() failed!]";
const std::string no_seed =
    " [WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable]";
const std::string retained = " [WARNING: Retaining bootloader-supplied seed only]";
const std::string no_key = " [ERROR: Unable to read key, continuing in 10 seconds]";
const std::string no_handles = " [ERROR: Failed to locate PCI I/O handles']";

const story the_entry = {
    "HandleProtocol [ERROR: Failed to get handle for LOADED_IMAGE_PROTOCOL] exit 0x80000007",
    "AllocatePages exit 0x80000007",
};

const story up_to_the_kernel = {
    "AllocatePool exit 0x80000009",
    "AllocatePool" + fatal(" [ERROR: Failed to parse options]"),
    "GetMemoryMap" + fatal(no_kernel, load_error),
    "AllocatePool" + fatal(no_kernel),
    "GetMemoryMap" + fatal(no_kernel),
    "AllocatePages" + fatal(no_kernel),
};

const story the_initrd_table = {
    "AllocatePool" + initrd_failure(""),
    "InstallConfigurationTable" + initrd_failure(""),
    "GetVariable [ERROR: Could not determine UEFI Secure Boot status.]",
};

const story the_map_size = {
    "GetMemoryMap" + fatal(no_exit, load_error),
    "AllocatePool" + fatal(no_exit),
    "GetMemoryMap" + fatal(no_exit),
};

const story the_exit = {
    "GetMemoryMap" + fatal(no_exit, load_error),
    "AllocatePool" + fatal(no_exit),
    "InstallConfigurationTable" + fatal(no_exit),
    "GetMemoryMap" + fatal(no_exit),
    "ExitBootServices halt",
};

story measuring(const std::string& event) {
    const std::string text =
        " [WARNING: Failed to measure data for event " + event + ": 0x80000007]";
    return {"AllocatePool" + text, "HashLogExtendEvent" + text};
}

story reading(const std::string& file) {
    return {
        "OpenVolume" + initrd_failure(" [ERROR: Failed to open volume]"),
        "Open" + initrd_failure(" [ERROR: Failed to open file: " + file + "]"),
        "GetInfo" + initrd_failure(" [ERROR: Failed to get file info]"),
        "AllocatePages" + initrd_failure(" [ERROR: Failed to allocate memory for files]"),
        "Read" + initrd_failure(" [ERROR: Failed to read file]"),
    };
}

sweep_case everything_offered() {
    platform machine{
        .load_options = utf16(u"video=efifb:mode=1 efi=disable_early_pci_dma"),
        .memory = {{memory_type::conventional, 0x1200000, 0x200000}},
        .late_memory = {{memory_type::reserved, 0, 0x1000}},
        .protects_memory = true,
        .offered_initrd = packed(first_file, second_file),
        .displays = {{{{800, 600}, {640, 480}}}},
        .pci = {{.device_class = 0x0604}, {.bus = 1, .rom = random_bytes(100)}},
        .rng_output = random_bytes(32, 3),
        .earlier_seed = random_bytes(40, 4),
        .variables = {{u"SecureBoot", {{1}}}, {u"RandomSeed", {random_bytes(16, 5)}}},
        .tpm = tpm_chip{{{2, {packed(spec_id_event(), agile_event(6, 4)), 69}}}},
    };
    for (u64 i = 1; i <= 130; ++i) {
        machine.memory.push_back({memory_type::reserved, i << 32, 0x1000});
    }
    return {"EverythingOffered", machine,
            the_entry + measuring("1") + up_to_the_kernel +
                story{
                    "SetMemoryAttributes" +
                        fatal(" [WARNING: Failed to set EFI_MEMORY_RO attribute]" + no_kernel),
                    "ClearMemoryAttributes" +
                        fatal(" [WARNING: Failed to clear EFI_MEMORY_XP attribute]" + no_kernel),
                    "LocateDevicePath" + initrd_failure(""),
                    "HandleProtocol" + initrd_failure(""),
                    "LoadFile" + initrd_failure("", load_error),
                    "AllocatePages" + initrd_failure(""),
                    "LoadFile" + initrd_failure("", load_error),
                } +
                measuring("0") + the_initrd_table +
                story{
                    "AllocatePool [WARNING: Failed to allocate memory for RNG seed.]" + retained,
                    "InstallConfigurationTable" + no_seed + retained,
                    "AllocatePool [ERROR: Unable to allocate memory for event log]",
                    "QueryMode [ERROR: Couldn't get mode information]",
                    "SetMode [ERROR: Failed to set requested mode]",
                    "AllocatePool [ERROR: Failed to allocate memory for 'pci_handle']",
                    "AllocatePool [ERROR: Failed to allocate memory for 'rom']",
                    "Pci.Read [ERROR: Failed to read rom->vendor]",
                    "Pci.Read [ERROR: Failed to read rom->devid]",
                } +
                the_map_size +
                story{
                    "AllocatePool" + fatal(no_exit),
                    "LocateHandle" + no_handles,
                    "AllocatePool [ERROR: Failed to allocate memory for 'pci_handle']",
                    "LocateHandle" + no_handles,
                    "Pci.Write [ERROR: Failed to disable PCI busmastering]",
                } +
                the_exit + story{"GetMemoryMap halt", "ExitBootServices halt"}};
}

sweep_case files_and_mode_list() {
    // If the second name is not resolved, it is looked for on the image's own volume.
    const std::string unresolved =
        initrd_failure(" [ERROR: Failed to open file: Disk(2)\\b]", "0x8000000e");
    return {"FilesAndModeList",
            {.load_options = utf16(u"initrd=a initrd=Disk(2)/b video=efifb:list"),
             .memory = {{memory_type::conventional, 0x1000000, 0x200000}},
             .boot_volume = volume{{u"a", first_file}},
             .second_volume = {{u"b", second_file}},
             .displays = {{{{800, 600}, {640, 480}}}},
             .key_is_pressed = true},
            the_entry + up_to_the_kernel +
                story{"LocateDevicePath" + initrd_failure(""),
                      "HandleProtocol" + initrd_failure(" [ERROR: Failed to handle fs_proto]")} +
                reading("a") +
                story{"ConvertTextToDevicePath" + unresolved, "LocateDevicePath" + unresolved,
                      "HandleProtocol" + unresolved} +
                reading("b") + the_initrd_table +
                story{"CreateEvent" + no_key, "SetTimer" + no_key, "WaitForEvent" + no_key,
                      "ReadKeyStroke" + no_key} +
                the_map_size + the_exit};
}

sweep_case old_firmware() {
    return {"OldFirmware",
            {.memory = {{memory_type::conventional, 0x1000000, 0x200000}},
             .uga_screens = {{640, 480}, {800, 600}},
             .rng_output = random_bytes(32),
             .rng_has_raw = false,
             .tpm = tpm_chip{{{1, {tcg_1_2_event(8, bytes(4)), 0}}}}},
            the_entry + up_to_the_kernel +
                story{
                    "LocateDevicePath" + initrd_failure(""),
                    the_initrd_table.back(),
                    "AllocatePool [WARNING: Failed to allocate memory for RNG seed.]",
                    "GetRNG" + no_seed,
                    "InstallConfigurationTable" + no_seed,
                    "AllocatePool [ERROR: Unable to allocate memory for event log]",
                } +
                the_map_size + the_exit};
}

INSTANTIATE_TEST_SUITE_P(Model, UefiSweep,
                         testing::Values(everything_offered(), files_and_mode_list(),
                                         old_firmware()),
                         [](const auto& info) { return info.param.name; });

} // namespace
} // namespace orvex::rig
