// The image file, read by raw offsets as loaders and firmware read it.
#include <gmock/gmock.h>
#include <zlib.h>

#include "lib/unaligned.hpp"
#include "tests/rig/image.hpp"
#include "tests/rig/linked_program.hpp"

namespace orvex::rig {
namespace {

// Packs a small kernel for each test and keeps the resulting bytes. Offsets count from the start
// of the file. dword() reads a little-endian number at any alignment, while hex_at() shows bytes
// in file order, so 0x4000 appears there as 00400000.
class ImageFile : public testing::Test {
protected:
    u32 dword(u32 offset) const { return load<u32>(&file.at(offset)); }

    std::string hex_at(u32 offset, u32 size) const {
        std::string text;
        for (const u8 byte : std::span(file).subspan(offset, size)) {
            text += {"0123456789abcdef"[byte >> 4], "0123456789abcdef"[byte & 0xf]};
        }
        return text;
    }

    // An odd payload size, so that nothing is aligned by luck.
    const bytes file =
        image(test_kernel({.source = ".long entry" + include_bytes(random_bytes(4321))}).file(),
              {"--release", "1.2-test"})
            .contents;
};

TEST_F(ImageFile, ConstantFieldsHaveTheirValues) {
    // The spaces are for reading and are removed before comparing. Fields that vary with the
    // payload or the build are left out, and the tests below cover several of them. One entry is
    // found through the offset stored at 0x268.
    const std::pair<u32, std::string> fields[] = {
        {0x000, "4d5a" + std::string(2 * 0x36, '0') + "cd238281 40000000"},
        {0x040, "50450000 4c01 0300 00000000 00000000 01000000 9000 0603"},
        {0x058, "0b01 0214"},
        {0x064, "00000000"},
        {0x06c, "00400000 00000000 00000000 00100000 00020000"},
        {0x080, "00000000 03000000 00000000 00000000"},
        {0x094, "00100000 00000000 0a00 0000" + std::string(40, '0') + "06000000"},
        {0x0b8, std::string(2 * 48, '0')},
        {0x0e8, "2e73657475700000 00300000 00100000 00300000 00100000"},
        {0x10c, "40000042 2e74657874000000"},
        {0x134, "20000060 2e64617461000000"},
        {0x15c, "400000c0" + std::string(2 * 0x91, 'f') + "1f 0100"},
        {0x1f8, "0000 ffff 0000 55aa eb6a 48647253 0f02 00000000 0010"},
        {0x210, "00 01 0080 00001000 00000000 00000000 00000000"},
        {0x226, "0000 00000000 ffffff7f 00002000 01 0d 0000 ff070000"},
        {0x23c, "00000000 0000000000000000 94000000"},
        {0x250, "0000000000000000 0000000100000000"},
        {0x264, "00000000"},
        {0x4000 + dword(0x268), "4f725450 10000000 10000000 09000080"},
        {0x4094, "5d 00000004 ffffffffffffffff"},
    };
    // Takes a copy of each pair, because the spaces are erased from it.
    for (auto [offset, expected] : fields) {
        std::erase(expected, ' ');
        EXPECT_EQ(hex_at(offset, expected.size() / 2), expected) << "at " << std::hex << offset;
    }
}

TEST_F(ImageFile, SizesAgreeWithEachOther) {
    const u32 size_of_code = dword(0x5c);
    const u32 size_of_image = dword(0x90);
    const u32 data = 0x4000 + size_of_code;
    // Picks four fields of a PE section header: size in memory, address, size in the file and
    // offset in the file.
    const auto section = [&](u32 at) {
        return std::array{dword(at + 8), dword(at + 12), dword(at + 16), dword(at + 20)};
    };
    using testing::ElementsAre;
    EXPECT_THAT(section(0x110), ElementsAre(size_of_code, 0x4000, size_of_code, 0x4000));
    // In memory this section runs to the end of the image, in the file to the end of the file.
    EXPECT_THAT(section(0x138), ElementsAre(size_of_image - data, data, file.size() - data, data));
    EXPECT_EQ(dword(0x60), size_of_image - data);
    EXPECT_EQ(data % 0x1000, 0);
    EXPECT_EQ(size_of_image % 0x1000, 0);
    EXPECT_EQ(file.size() % 0x200, 0);
    EXPECT_EQ(dword(0x268) % 4, 0);

    // This field counts units of 16 bytes and leaves out the first 0x4000.
    EXPECT_EQ(dword(0x1f4) * 16, file.size() - 0x4000);
    EXPECT_GT(dword(0x260), size_of_image - 0x4000);
    // zlib inverts its result at the end, so 0xffffffff means that the remainder over the whole
    // file is zero.
    EXPECT_EQ(crc32_z(0, file.data(), file.size()), 0xffffffff);
}

TEST(BootCode, AddsAtMost48KiBToAnyPayload) {
    const u32 linked_size = linked_program(built("protected_part.elf"))["zeroed_data_start"];
    // The worst case of rounding up to a page. With pages of 4 KiB, 49152 - 16384 - 4095 leaves
    // 28673 bytes for the linked part.
    const u32 most_padding = page_size - 1;
    EXPECT_LE(0x4000 + linked_size + most_padding, 48 * 1024);
}

TEST_F(ImageFile, PayloadIsAStandardStreamWithItsLengthBehindIt) {
    // The field at 0x24c covers the stream and the four bytes of length behind it. The stream's
    // own header has ff in all eight bytes of its size, which means unknown, so a reader needs
    // that length.
    const u32 stream_size = dword(0x24c) - 4;
    const std::string decoded =
        must_run({"xz", "--format=lzma", "--decompress", "--stdout",
                  scratch_file("payload", std::span(file).subspan(0x4094, stream_size))});
    EXPECT_EQ(decoded.size(), dword(0x4094 + stream_size));
    EXPECT_THAT(decoded, testing::StartsWith("\177ELF"));
    // The relocation list closes the payload: a zero word, then 0xc1000007, the one address that
    // needs moving.
    EXPECT_THAT(decoded, testing::EndsWith(std::string("\0\0\0\0\x07\0\0\xc1", 8)));
    // The name of the symbol table would still be there if the kernel had not been stripped.
    EXPECT_THAT(decoded, testing::Not(testing::HasSubstr(".symtab")));
}

TEST_F(ImageFile, VersionTextNamesTheRelease) {
    // The word at 0x20e counts from 0x200, not from the start of the file.
    const std::string text = reinterpret_cast<const char*>(&file[0x200 + load<u16>(&file[0x20e])]);
    EXPECT_THAT(text, testing::StartsWith("1.2-test (orvex-mkimage "));
    EXPECT_EQ(text.size(), 79);
}

} // namespace
} // namespace orvex::rig
