// The shipped image on firmware that we did not write.
#include <gmock/gmock.h>
#include <openssl/sha.h>

#include "mkimage/files.hpp"
#include "tests/rig/image.hpp"
#include "tests/uefi/handoff.hpp"
#include "tests/uefi/launcher/launcher.hpp"
#include "tests/uefi/ovmf.hpp"
#include "tests/uefi/records.hpp"

namespace orvex::rig {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

launcher_notes notes_of(qemu& vm) {
    const std::string label = "launcher: notes at ";
    const std::string serial = vm.serial();
    return vm.read_as<launcher_notes>(
        std::stoul(serial.substr(serial.find(label) + label.size()), nullptr, 16));
}

// The map that the launcher read from the firmware, in the kernel's terms.
std::vector<range> firmware_map(const launcher_notes& notes) {
    constexpr std::array<u32, 15> kinds = {2, 1, 1, 1, 1, 2, 2, 1, 5, 3, 4, 2, 2, 2, 7};
    std::vector<range> map;
    for (u32 at = 0; at < notes.map_bytes; at += notes.descriptor_size) {
        const u8* const entry = notes.map + at;
        const range next{load<u64>(entry + 8), load<u64>(entry + 24) * page_size,
                         kinds.at(load<u32>(entry))};
        if (!map.empty() && map.back().type == next.type &&
            map.back().base + map.back().length == next.base) {
            map.back().length += next.length;
        } else {
            map.push_back(next);
        }
    }
    return map;
}

void expect_relocated_kernel_and_true_map(qemu& vm, const test_kernel& kernel) {
    ASSERT_TRUE(vm.has_entered(kernel)) << vm.serial();
    EXPECT_GT(vm.load_address(kernel), 0x1000000);

    const launcher_notes notes = notes_of(vm);
    EXPECT_EQ(memory_map(vm), firmware_map(notes));
    const efi_handoff_info handoff = vm.page().efi_handoff;
    EXPECT_EQ(handoff.handoff_map, config_table(vm, memory_map_table) + 20);
    EXPECT_EQ(vm.read(handoff.handoff_map, handoff.handoff_map_size),
              bytes(notes.map, notes.map + notes.map_bytes));
}

// A register of a device on the first PCI bus.
u32 pci_register(qemu& vm, u32 device, u32 offset) {
    vm.monitor("o /w 0xcf8 " + std::to_string(0x80000000 | device << 11 | offset));
    const std::string answer = vm.monitor("i /w 0xcfc");
    return std::stoul(answer.substr(answer.find('=') + 1), nullptr, 16);
}

bytes sha256_of(const bytes& data) {
    bytes digest(SHA256_DIGEST_LENGTH);
    SHA256(data.data(), data.size(), digest.data());
    return digest;
}

// The type, the SHA-256 digest and the data of each event of PCR 9. The log must end with an event.
std::vector<bytes> pcr_9_events(const bytes& log) {
    const std::map<u16, u32> digest_sizes = {{sha1, 20}, {sha256, 32}, {0x0c, 48}, {0x0d, 64}};
    u32 at = 28;
    const auto take = [&](u32 size) {
        const u8* const end = &log.at((at += size) - 1) + 1;
        return bytes(end - size, end);
    };
    const auto take_word = [&] { return load<u32>(take(4).data()); };

    std::vector<bytes> events;
    for (take(take_word()); at != log.size();) {
        const u32 pcr = take_word();
        const u32 type = take_word();
        std::map<u16, bytes> digests;
        for (u32 left = take_word(); left != 0; --left) {
            const auto algorithm = load<u16>(take(2).data());
            digests[algorithm] = take(digest_sizes.at(algorithm));
        }
        const bytes data = take(take_word());
        if (pcr == 9) {
            events.push_back(packed(type, digests.at(sha256), data));
        }
    }
    return events;
}

bytes tagged_event(const bytes& measured, u32 tag, const std::string& description) {
    return packed(u32{6}, sha256_of(measured), tag, static_cast<u32>(description.size() + 1),
                  description, u8{0});
}

TEST(Ovmf, KernelFindsAllThatTheFirmwareOffers) {
    const test_kernel kernel;
    const bytes options = packed(utf16(u"caf\u00e9 \U0001f600 video=efifb:1024x768"), u16{0});
    const bytes offered = random_bytes(100'000, 1);
    const bytes seed = random_bytes(24, 2);
    const software_tpm tpm;
    qemu vm(ovmf(with_launcher({{"image.efi", image(kernel.file()).contents},
                                {"options", options},
                                {"offered", offered},
                                {"seed", seed}})) +
            tpm.options() + arguments{"-device", "VGA,addr=2", "-device", "virtio-rng-pci"});
    vm.wait_for_halt();
    ASSERT_NO_FATAL_FAILURE(expect_relocated_kernel_and_true_map(vm, kernel));
    EXPECT_EQ(vm.registers().cr0 & cr0_paging, 0);
    EXPECT_EQ(command_line(vm), "caf\xc3\xa9 \xf0\x9f\x98\x80 video=efifb:1024x768");
    EXPECT_TRUE(initrd(vm) == offered);
    EXPECT_EQ(vm.page().secure_boot_state, secure_boot::disabled);

    const u32 video_memory = pci_register(vm, 2, 0x10) & ~0xfU; // the adapter's first BAR

    // The screen's own size shows that the mode was set, and not only reported.
    const video_mode_info video = vm.page().video;
    EXPECT_THAT(
        (std::array<u32, 4>{video.fb_width, video.fb_height, video.fb_line_bytes, video.fb_base}),
        ElementsAre(1024, 768, 4096, video_memory));
    EXPECT_THAT(vm.picture_size(), ElementsAre(1024, 768));

    const std::vector<extra_record> records = extra_records(vm);
    ASSERT_EQ(records.size(), 1);
    const bytes& rom = records[0].data;
    EXPECT_EQ(bytes(rom.begin(), rom.begin() + 30),
              packed(u16{0x1234}, u16{0x1111}, u64{rom.size() - 28}, u32{0}, u32{0}, u32{2}, u32{0},
                     u16{0xaa55}));

    const bytes gathered = random_seed(vm);
    ASSERT_EQ(gathered.size(), 32 + seed.size());
    EXPECT_NE(bytes(gathered.begin(), gathered.begin() + 32), bytes(32, gathered[0]));
    EXPECT_EQ(bytes(gathered.begin() + 32, gathered.end()), seed);
    EXPECT_EQ(notes_of(vm).seed_variable_status, 0x8000000e);

    EXPECT_THAT(pcr_9_events(event_log(vm)),
                ElementsAre(tagged_event(options, 0x8f3b22ed, "LOADED_IMAGE::LoadOptions"),
                            tagged_event(offered, 0x8f3b22ec, "Orvex initrd")));
}

TEST(Ovmf, WithPagingFilesALongMapAndDmaStopped) {
    const test_kernel kernel;
    const bytes first = random_bytes(70'001, 1);
    const bytes second = random_bytes(9'000, 2);
    const bytes options = utf16(u"initrd=/EFI/first initrd=PciRoot(0x0)/Pci(0x5,0x0)/\\second "
                                u"efi=disable_early_pci_dma");
    qemu vm(ovmf(with_launcher({{"image.efi", image(kernel.file()).contents},
                                {"options", options},
                                {"EFI/first", first},
                                {"second", second},
                                {"fragment", {1}}})) +
            arguments{"-cpu", "coreduo", "-device", "pci-bridge,id=bridge,chassis_nr=1,addr=6",
                      "-device", "virtio-rng-pci,bus=bridge,addr=1"});
    vm.wait_for_halt();
    ASSERT_NO_FATAL_FAILURE(expect_relocated_kernel_and_true_map(vm, kernel));
    EXPECT_NE(vm.registers().cr0 & cr0_paging, 0);
    EXPECT_GT(memory_map(vm).size(), 128);
    EXPECT_TRUE(initrd(vm) == packed(first, second));
    EXPECT_EQ(pci_register(vm, 6, 4) & 7, 3); // the bridge decodes, but is no bus master
}

// A throwaway key, which serves in every role.
struct signing_key {
    signing_key() {
        must_run({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-subj", "/CN=test",
                  "-keyout", key, "-out", certificate});
        must_run({"openssl", "x509", "-in", certificate, "-outform", "DER", "-out", output});
        must_run({"sbsiglist", "--owner", "11111111-2222-3333-4444-555555555555", "--type", "x509",
                  "--output", list, output});
    }

    // What SetVariable takes to enrol the key: an EFI_VARIABLE_AUTHENTICATION_2, then the list.
    // Made here, since firmware rejects the signatures of Debian 13's sbvarsign.
    bytes enrolment(const std::u16string& name, const guid_text& vendor) const {
        const guid_text pkcs7 = "4aafd29d-68df-49ee-8aa9-347d375665a7";
        constexpr u32 attributes = 0x27; // those that the launcher passes
        constexpr u32 wrapper_size = 19; // of the ContentInfo around the SignedData
        const bytes time = packed(u16{2025}, u8{1}, u8{1}, bytes(12));
        const bytes message =
            packed(utf16(name), guid_bytes(vendor), attributes, time, read_file(list));
        must_run({"openssl", "smime", "-sign", "-binary", "-noattr", "-md", "sha256", "-signer",
                  certificate, "-inkey", key, "-in", scratch_file("message", message), "-outform",
                  "DER", "-out", output});
        bytes signature = read_file(output);
        signature.erase(signature.begin(), signature.begin() + wrapper_size);
        return packed(time, static_cast<u32>(24 + signature.size()), u16{0x200}, u16{0xef1},
                      guid_bytes(pkcs7), signature, read_file(list));
    }

    bytes sign(const path& program) const {
        must_run({"sbsign", "--key", key, "--cert", certificate, "--output", output, program});
        return read_file(output);
    }

    path directory = scratch_directory();
    path key = directory / "key";
    path certificate = directory / "certificate";
    path list = directory / "list";
    path output = directory / "output";
};

TEST(Ovmf, SignedImageBootsFromDiskUnderSecureBoot) {
    const guid_text image_security_database = "d719b2cb-3d3a-4596-a3bc-dad00e67656f";
    const signing_key key;
    const test_kernel kernel;
    const image unsigned_image(kernel.file());
    const disk_files enrolment = {{"image.efi", unsigned_image.contents},
                                  {"db", key.enrolment(u"db", image_security_database)},
                                  {"KEK", key.enrolment(u"KEK", global_variables)},
                                  {"PK", key.enrolment(u"PK", global_variables)}};
    const path variables = fresh_variables();
    {
        qemu vm(ovmf(with_launcher(enrolment), variables));
        vm.wait_for_halt();
        ASSERT_THAT(vm.serial(), HasSubstr("launcher: status 0x8000000f")); // access denied
    }

    qemu vm(ovmf({{boot_file, key.sign(unsigned_image.file())}}, variables));
    vm.wait_for_halt();
    ASSERT_TRUE(vm.has_entered(kernel)) << vm.serial();
    EXPECT_EQ(vm.page().secure_boot_state, secure_boot::enabled);
    EXPECT_THAT(vm.serial(), HasSubstr("EFI stub: UEFI Secure Boot is enabled.\r\n"));
}

void expect_return_to_firmware(const disk_files& files, const std::string& reasons,
                               const std::string& status) {
    qemu vm(ovmf(with_launcher(files)));
    vm.wait_for_halt();
    EXPECT_THAT(vm.serial(), HasSubstr(reasons + "EFI stub: ERROR: efi_stub_entry() failed!\r\n" +
                                       "launcher: status " + status));
}

TEST(Ovmf, DamagedPayloadReturnsToTheFirmware) {
    image damaged(test_kernel().file());
    damaged.corrupt_payload();
    expect_return_to_firmware({{"image.efi", damaged.contents}},
                              "EFI stub: WARNING: Decompression failed: LZMA data is corrupt\r\n"
                              "EFI stub: ERROR: Failed to decompress kernel\r\n",
                              "0x80000001");
}

TEST(Ovmf, MissingInitrdFileReturnsToTheFirmware) {
    expect_return_to_firmware({{"image.efi", image(test_kernel().file()).contents},
                               {"options", utf16(u"initrd=EFI/missing")}},
                              "EFI stub: ERROR: Failed to open file: EFI\\missing\r\n"
                              "EFI stub: ERROR: Failed to load initrd: 0x8000000e\r\n",
                              "0x8000000e");
}

TEST(Ovmf, DirectoryAsInitrdReturnsToTheFirmware) {
    expect_return_to_firmware(
        {{"image.efi", image(test_kernel().file()).contents}, {"options", utf16(u"initrd=.")}},
        "EFI stub: ERROR: Failed to get file info\r\n"
        "EFI stub: ERROR: Failed to load initrd: 0x80000001\r\n",
        "0x80000001");
}

TEST(Ovmf, TooLittleMemoryReturnsToTheFirmware) {
    const test_kernel greedy({.source = ".long entry; .bss; .skip 0x10000000"});
    expect_return_to_firmware({{"image.efi", image(greedy.file()).contents}},
                              "EFI stub: ERROR: Failed to decompress kernel\r\n", "0x80000009");
}

} // namespace
} // namespace orvex::rig
