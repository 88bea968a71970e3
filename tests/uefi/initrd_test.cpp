// The initrd, on the firmware model.
#include "tests/uefi/model_fixture.hpp"

namespace orvex::rig {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;

const std::string from_files = info("Loaded initrd from command line option");

std::string load_failure(const std::string& status) {
    return error("Failed to load initrd: " + status);
}

platform with_files(const std::u16string& options) {
    return {.load_options = utf16(options),
            .boot_volume = volume{{u"a", random_bytes(5000, 1)},
                                  {u"dir\\b", random_bytes(100, 2)},
                                  {u"empty", {}}},
            .second_volume = {{u"dir\\c", random_bytes(9000, 3)}}};
}

// Refuses the initrd's pages, which are those after the page and the kernel, up to this limit.
void refuse_pages(firmware_model& firmware, u32 limit, u32 status) {
    firmware.intercept([=, &firmware](const service_call& call) {
        const bool refused = call.name == "AllocatePages" &&
                             firmware.calls_of(call.name).size() > 2 &&
                             firmware.read_as<u64>(call[3]) == limit;
        return refused ? std::optional(status) : std::nullopt;
    });
}

TEST(UefiInitrd, LoadersOfferGoesFirstAndIsMeasured) {
    platform machine = with_files(u"initrd=a");
    machine.offered_initrd = random_bytes(4097);
    machine.tpm = tpm_chip{};
    firmware_model firmware(machine);
    ASSERT_TRUE(boots(firmware));
    EXPECT_EQ(initrd(firmware), machine.offered_initrd);
    EXPECT_EQ(firmware.read(config_table(firmware, initrd_table), 8),
              packed(firmware.page().header.initrd_address, u32{4097}));
    EXPECT_EQ(firmware.console, info("Loaded initrd from ORVEX_EFI_INITRD_MEDIA_GUID device path") +
                                    info("Measured initrd data into PCR 9"));

    const bytes event = packed(u32{39}, u32{14}, u16{1}, u32{9}, u32{6}, u32{0x8f3b22ec}, u32{13},
                               std::string("Orvex initrd"), u8{0});
    EXPECT_THAT(firmware.measurements, ElementsAre(FieldsAre(machine.load_options, testing::_),
                                                   FieldsAre(machine.offered_initrd, event)));
}

TEST(UefiInitrd, FilesFromTwoDevicesAreJoinedWithoutGaps) {
    firmware_model firmware(
        with_files(u"initrd=/a initrd=empty initrd=dir/b initrd=Disk(2)/dir/c"));
    ASSERT_TRUE(boots(firmware));
    EXPECT_EQ(initrd(firmware),
              packed(random_bytes(5000, 1), random_bytes(100, 2), random_bytes(9000, 3)));
    EXPECT_EQ(firmware.console, from_files);
    EXPECT_EQ(firmware.calls_of("FreePages").size(), 1); // b fitted in the last page of a
}

TEST(UefiInitrd, BootsWithoutOne) {
    platform disabled = with_files(u"noinitrd initrd=a");
    disabled.offered_initrd = bytes(1);
    const std::pair<platform, std::string> cases[] = {
        {disabled, ""},
        {with_files(u"initrd=empty"), ""},
        {{.load_options = utf16(u"initrd=a")}, error("Failed to handle fs_proto")},
    };
    for (const auto& [machine, console] : cases) {
        firmware_model firmware(machine);
        ASSERT_TRUE(boots(firmware));
        EXPECT_EQ(firmware.console, console);
        EXPECT_EQ(firmware.page().header.initrd_address, 0);
        EXPECT_EQ(config_table(firmware, initrd_table), 0);
    }
}

TEST(UefiInitrd, ReadsComeInMegabytesUnlessNochunk) {
    for (const auto& [options, reads] :
         {std::pair{u"initrd=big", 3U}, {u"initrd=big efi=nochunk", 1}}) {
        const bytes big = random_bytes(0x280000);
        firmware_model firmware(
            {.load_options = utf16(options), .boot_volume = volume{{u"big", big}}});
        ASSERT_TRUE(boots(firmware));
        EXPECT_TRUE(initrd(firmware) == big);
        EXPECT_EQ(firmware.calls_of("Read").size(), reads);
    }
}

TEST(UefiInitrd, FilesGoAboveThePreferredLimitOnlyForLackOfRoom) {
    firmware_model full(with_files(u"initrd=a"));
    refuse_pages(full, 0x7fffffff, status::out_of_resources);
    ASSERT_TRUE(boots(full));
    EXPECT_EQ(initrd(full), random_bytes(5000, 1));
    EXPECT_EQ(full.calls_of("AllocatePages").size(), 4);
}

TEST(UefiInitrd, OfferWithoutPagesFallsBackToFilesButIsNotLostSilently) {
    platform machine = with_files(u"initrd=a");
    machine.offered_initrd = bytes(1);
    firmware_model fallback(machine);
    refuse_pages(fallback, 0xffffffff, status::not_found);
    ASSERT_TRUE(boots(fallback));
    EXPECT_EQ(fallback.console, from_files);

    firmware_model alone({.offered_initrd = bytes(1)});
    refuse_pages(alone, 0xffffffff, status::not_found);
    expect_refusal(alone, status::not_found, load_failure("0x8000000e"));
}

TEST(UefiInitrd, EmptyOfferAndPathWithoutAFileAreRefused) {
    firmware_model empty({.offered_initrd = bytes()});
    expect_refusal(empty, status::load_error, load_failure("0x80000001"));

    firmware_model no_file(with_files(u"initrd=Disk(2)"));
    expect_refusal(no_file, status::load_error,
                   warning("Unexpected device path node type: (7f, ff)") +
                       load_failure("0x80000001"));
}

TEST(UefiInitrd, PathNodeNeedsRoomForItsNul) {
    const std::u16string longest(255, 'n');
    for (const std::u16string& name : {longest, longest + u'n'}) {
        firmware_model firmware(
            {.load_options = utf16(u"initrd=x"), .second_volume = {{longest, {7}}}});
        firmware.intercept([&](const service_call& call) -> std::optional<u32> {
            if (call.name != "ConvertTextToDevicePath") {
                return {};
            }
            constexpr u32 path = 0x700000;
            firmware.write(path, packed(path_node(1, 1, {0, 2}), path_node(4, 4, utf16(name))));
            firmware.allocations[path] = {.size = 1, .is_pool = true};
            return path;
        });
        if (name == longest) {
            EXPECT_TRUE(boots(firmware));
        } else {
            expect_refusal(firmware, status::load_error,
                           error("File path is too long") + load_failure("0x80000001"));
        }
    }
}

TEST(UefiInitrd, SecondFileThatLiesAboutItsSizeOrIsADirectoryIsRefused) {
    const std::string too_large = error("Files must total less than 4 GiB");
    const struct {
        u64 size;
        u32 status;
        std::string console;
        u64 attributes = 0x21; // archive, read-only
    } cases[] = {
        {100, status::load_error, error("Failed to get file info") + load_failure("0x80000001"),
         0x10},
        {101, status::load_error, error("Failed to read file") + load_failure("0x80000001")},
        {0xffffffff - 5000, status::out_of_resources,
         error("Failed to allocate memory for files") + load_failure("0x80000009")},
        {0x100000000 - 5000, status::bad_buffer_size, too_large + load_failure("0x80000004")},
        {0x100000000 + 100, status::bad_buffer_size, too_large + load_failure("0x80000004")},
    };
    for (const auto& lie : cases) {
        firmware_model firmware(with_files(u"initrd=a initrd=dir/b"));
        firmware.intercept([&](const service_call& call) -> std::optional<u32> {
            if (call.name != "GetInfo" || firmware.calls_of(call.name).size() != 2) {
                return {};
            }
            firmware.write_as(call[3] + 8, lie.size);
            firmware.write_as(call[3] + 0x48, lie.attributes);
            return status::success;
        });
        expect_refusal(firmware, lie.status, lie.console);
        EXPECT_EQ(firmware.calls_of("FreePages").size(), 1);
    }
}

} // namespace
} // namespace orvex::rig
