// What the loader does with payloads that the tool would never make.
#include <gmock/gmock.h>

#include "extract/elf_loader.hpp"
#include "extract/fatal_error.hpp"
#include "extract/heap.hpp"
#include "lib/elf.hpp"
#include "orvex/kernel_format.hpp"

namespace orvex {

// Throws, so that control leaves the loader at the failure and a test can match the message
// through is_fatal.
void fatal_error(const char* message) {
    throw std::runtime_error(message);
}

namespace {

auto is_fatal(const char* message) {
    return testing::ThrowsMessage<std::runtime_error>(testing::StrEq(message));
}

// Holds a payload in memory as the loader expects it: a file header, three program headers and 256
// bytes of contents. Loading happens in place, so output() is source and destination at once. Each
// test gets a fresh fixture and fills in the segments it needs.
class ElfLoader : public testing::Test {
protected:
    ElfLoader() {
        heap_set_up();
        payload.header.e_ident.ei_magic = elf::magic;
        payload.header.e_entry = kernel_link_base + 2;
        payload.header.e_phoff = sizeof payload.header;
        payload.header.e_phnum = std::size(payload.segments);
    }

    u8* output() { return reinterpret_cast<u8*>(&payload); }
    u32 load() { return load_kernel_segments(output(), kernel_link_base); }

    struct {
        elf::file_header header;
        elf::program_header segments[3];
        char contents[0x100];
    } payload{};
};

TEST_F(ElfLoader, MovesOnlyLoadableSegmentsEvenOverTheirHeaders) {
    constexpr u32 contents = offsetof(decltype(payload), contents);
    constexpr u32 note = 4;
    std::ranges::fill(payload.contents, 'a');
    std::ranges::copy(std::string_view("12345"), payload.contents + 0xf0);
    // Moves contents down to the start of the output, over the file header and the program
    // headers, so the loader must not read them from there afterwards.
    payload.segments[0] = {elf::PT_LOAD, contents, 0, kernel_link_base, contents, 0x1000};
    // If this segment were moved as well, "1234" would replace the first four letters.
    payload.segments[1] = {note, contents + 0xf0, 0, kernel_link_base, 4, 4};
    // Moves five bytes up by one, onto themselves. A plain forward copy would smear the first byte
    // and give "111111a".
    payload.segments[2] = {elf::PT_LOAD, contents + 0xf0, 0, kernel_link_base + contents + 0xf1, 5};

    EXPECT_EQ(load(), 2);
    EXPECT_EQ(std::string(output(), output() + contents), std::string(contents, 'a'));
    EXPECT_EQ(std::string(payload.contents + 0xf0, 7), "112345a");
}

TEST_F(ElfLoader, RefusesWhatItCannotLoad) {
    // 2048 headers of 32 bytes need 64 KiB, more than the heap can give.
    payload.header.e_phnum = 2048;
    EXPECT_THAT([&] { load(); }, is_fatal("Failed to allocate space for phdrs"));
    // The header count is still too large here, so this message also shows that the magic is
    // checked before anything is allocated.
    payload.header.e_ident.ei_magic ^= 0x1000000;
    EXPECT_THAT([&] { load(); }, is_fatal("Kernel is not a valid ELF file"));
}

TEST(Relocation, ReachesUpToTheBoundInclusive) {
    // The last word is the only entry of the relocation list, and the zero before it ends the
    // list, which is read backwards. Offset 4 names the second word, so 2 becomes 0x2002. With a
    // delta of 0 even the bad offset 5 is ignored.
    const auto relocate = [](i32 offset, u32 delta) {
        std::array<u32, 5> words{1, 2, 3, 0, kernel_link_virtual_base + offset};
        relocate_kernel({reinterpret_cast<u8*>(words.data()), sizeof words}, delta, 4);
        return std::vector(words.begin(), words.begin() + 3);
    };
    EXPECT_THAT(relocate(4, 0x2000), testing::ElementsAre(1, 0x2002, 3));
    EXPECT_THAT(relocate(5, 0), testing::ElementsAre(1, 2, 3));
    for (const i32 offset : {5, -1}) {
        EXPECT_THAT([&] { relocate(offset, 0x2000); },
                    is_fatal("32-bit relocation outside of kernel!\n"));
    }
}

} // namespace
} // namespace orvex
