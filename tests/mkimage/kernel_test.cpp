// What the tool makes of a kernel's file, and what it refuses.
#include <gmock/gmock.h>

#include "lib/elf.hpp"
#include "lib/unaligned.hpp"
#include "mkimage/elf_file.hpp"
#include "mkimage/files.hpp"
#include "mkimage/pack.hpp"
#include "mkimage/refusal.hpp"
#include "tests/rig/test_kernel.hpp"

namespace orvex::rig {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;

// A kernel's file, to tamper with.
struct kernel_file {
    explicit kernel_file(const kernel_recipe& recipe = {})
        : contents(read_file(test_kernel(recipe).file())) {}

    // Gives a reference into contents, so a change to the file shows up in the next read. It
    // dangles once append() makes the vector grow. The bounds check covers the first byte of T,
    // not the rest.
    template <class T>
    T& at(u32 offset) {
        return *reinterpret_cast<T*>(&contents.at(offset));
    }
    elf::file_header& header() { return at<elf::file_header>(0); }
    elf::program_header& segment(u32 n) { return (&at<elf::program_header>(header().e_phoff))[n]; }
    elf::section_header& section(u32 n) { return (&at<elf::section_header>(header().e_shoff))[n]; }
    // The fixed numbers here and in rel_data() fit the default recipe; other recipes may order
    // their sections differently.
    elf::section_header& rel_text() { return section(2); }
    elf::section_header& rel_data() { return section(4); }
    elf::relocation& relocation() { return at<elf::relocation>(rel_text().sh_offset); }

    // Puts words behind everything else in the file, which is where a kernel's own relocation list
    // is looked for.
    void append(const std::vector<u32>& words) {
        const auto* first = reinterpret_cast<const u8*>(words.data());
        contents.insert(contents.end(), first, first + words.size() * sizeof(u32));
    }

    kernel read(relocations_are relocations = relocations_are::required) const {
        return read_kernel(contents, relocations);
    }

    bytes contents;
};

// Goes through pack() instead of read(), so a refusal from any stage of packing counts.
// Relocations are required here.
void expect_refused(const kernel_file& file, const std::string& cause) {
    EXPECT_THAT([&] { pack(file.contents, relocations_are::required, ""); },
                testing::ThrowsMessage<refusal>(testing::HasSubstr(cause)));
}

// Of the five words at the start of .data, entry and behind_all move, at offsets 0 and 0xc. The
// constant fixed stays, the weak symbol missing is 0, and missing - . is relative. The calls, the
// thread offset and the debug information must not be listed either, and the 16-bit word is
// accepted because its value does not change.
TEST(Kernel, OnlyAddressesInsideItAreRelocated) {
    for (const char* linker : {"ld", "ld.lld"}) {
        const kernel_file file({
            .source = R"(
                .weak missing
                .data
                .long entry, fixed, missing, behind_all, missing - .
                .word fixed
                .long in_thread@ntpoff
                .section .tdata, "awT"
                in_thread: .long 0
                .section .debug_info
                .long entry
                .text
                call entry
                call missing
            )",
            .sections = ". = ALIGN(4096); .data : { *(.data) } .tdata : { *(.tdata) } behind_all = "
                        ".; fixed = 0x1234;",
            .linker = linker,
        });
        EXPECT_THAT(file.read().relocation_list, ElementsAre(0xc1001000, 0xc100100c)) << linker;
    }
}

// A kernel whose data is the value of x, which the script defines behind all sections.
kernel_recipe using_x(const std::string& definition, const char* linker, u32 bss_size = 0x3010) {
    return {.source = ".data; .long x; .bss; .skip " + std::to_string(bss_size),
            .sections =
                ". = ALIGN(4096); start = .; .data : { *(.data) } .bss : { *(.bss) } " + definition,
            .linker = linker};
}

// The word that the tool would make of x at another address is the one that the linker makes.
void expect_moved_as_if_linked_there(const kernel_recipe& recipe) {
    // 17 times 4 MiB, so an alignment of up to 4 MiB comes out the same at both addresses.
    constexpr u32 distance = 0x4400000;
    const test_kernel kernel(recipe);
    const auto x_in = [](const path& file) {
        const bytes contents = read_file(file);
        const elf_file linked(contents);
        return load<u32>(linked.contents(linked.section_named(".data")).data());
    };
    // x is the one word in .data, so a list that is not empty means that the tool would move it.
    const bool moves =
        !read_kernel(read_file(kernel.file()), relocations_are::required).relocation_list.empty();
    // The first file is moved by hand and the second linked at the new address. A symbol that is
    // wrongly moved, or wrongly left alone, makes them differ by the distance.
    EXPECT_EQ(x_in(kernel.file()) + (moves ? distance : 0),
              x_in(kernel.linked_at(0x1000000 + distance)))
        << recipe.linker << ": " << recipe.sections;
}

// Covers definitions for which the linker's symbol table gives a section, or none, that does not
// fit the value, so that moving x by its section would go wrong. The linkers disagree on this,
// hence one is named in each case. The refusal must suggest a replacement, and the next test shows
// that such forms move correctly.
TEST(Kernel, SymbolWhoseValueBeliesItsSectionIsRefused) {
    const char* const physical = "'x = . - 0xc0000000;'";
    const std::tuple<const char*, const char*, const char*> cases[] = {
        {"x = LOADADDR(.data);", "ld", physical},
        {"x = 0x1000000;", "ld.lld", physical},
        {"x = start - 0xc0000000;", "ld", physical},
        {"x = ABSOLUTE(.);", "ld", "'x = .;'"},
        {"x = ALIGN(4096);", "ld.lld", "'x = .;'"},
        {"x = ALIGN(0x400000);", "ld.lld", "'x = .;'"},
        {"x = . - start;", "ld", "'x = ABSOLUTE(...);'"},
    };
    for (const auto& [definition, linker, remedy] : cases) {
        SCOPED_TRACE(definition);
        expect_refused(kernel_file(using_x(definition, linker)), remedy);
    }
    // With 16 MiB of .bss the kernel is as large as the load address of .data, so that address
    // could pass for a distance inside the kernel. It must still be refused.
    expect_refused(kernel_file(using_x("x = LOADADDR(.data);", "ld", 0x1000000)), physical);
}

TEST(Kernel, SoundSymbolsMoveAsTheLinkerWouldMoveThem) {
    for (const char* linker : {"ld", "ld.lld"}) {
        // Addresses have to move, while sizes, differences and constants have to stay, even a
        // constant like 0xc00b8000 that looks like an address. The last definition adds a physical
        // address that no relocation uses, which is no reason to refuse.
        for (const char* definition :
             {"x = . - 0xc0000000;", ". = ALIGN(4096); x = .;", "x = . + 0x400000;",
              "x = ABSOLUTE(. - start);", "x = SIZEOF(.bss);", "end = .; x = end - start;",
              "x = 0xc0000000;", "x = 0xc00b8000;", "x = 0xfee00000;",
              "x = .; unused = LOADADDR(.data);"}) {
            expect_moved_as_if_linked_there(using_x(definition, linker));
        }
        // A size that is as large as an address.
        expect_moved_as_if_linked_there(using_x("x = SIZEOF(.bss);", linker, 0x1800010));
    }
    // No recipe defines this symbol; ld.lld provides it.
    expect_moved_as_if_linked_there({.source = ".data; .long __dso_handle", .linker = "ld.lld"});
}

TEST(Kernel, BringsItsOwnListOrNeedsNone) {
    // Stripping removes the linker's relocations, so the kernel is refused where they are required
    // and has an empty list where they are optional.
    kernel_file file({.link_options = {"--strip-all"}});
    expect_refused(file, "--emit-relocs");
    EXPECT_THAT(file.read(relocations_are::optional).relocation_list, IsEmpty());

    // A zero word starts the kernel's own list, so this one is present but empty.
    file.append({0});
    EXPECT_THAT(file.read().relocation_list, IsEmpty());
    file.append({0xc1001004, 0xc1000008});
    // The addresses come back in ascending order, not in that of the file.
    EXPECT_THAT(file.read().relocation_list, ElementsAre(0xc1000008, 0xc1001004));
    file.append({0, 0});
    // Zero words behind the list keep it from being recognised, and the kernel counts as having
    // none.
    expect_refused(file, "--emit-relocs");

    // Here the linker's relocations are still in the file, so trailing zero words do no harm and
    // the three are found.
    kernel_file padded;
    padded.append({0, 0, 0});
    EXPECT_EQ(padded.read().relocation_list.size(), 3);
}

TEST(Kernel, IsMeasuredByWhatItLoads) {
    // One segment for everything, or one for code and read-only data: the sections still tell.
    for (const char* option : {"--nmagic", "-znoseparate-code"}) {
        kernel_file file({
            .source = ".skip 0x1000; .section .rodata; .skip 0x2000; .data; .long entry;"
                      ".bss; .skip 0x5000",
            .link_options = {"--emit-relocs", option},
        });
        // Having no size, this segment must neither extend the kernel nor be refused for its
        // address.
        file.segment(file.header().e_phnum - 1) = {.p_type = elf::PT_LOAD}; // empty, at 0
        const kernel kernel = file.read();
        // The .rodata may share a segment with the code, but must not count as code.
        EXPECT_EQ(kernel.code_size, 0x2000) << option;
        EXPECT_GT(kernel.contents_end, 0x2000) << option;
        // 0x2000 of code, 4 bytes of data and 0x5000 of .bss are the least that must be reserved.
        EXPECT_GE(kernel.footprint, 0x7004) << option;
    }
}

TEST(Kernel, DamageIsRefused) {
    // Pairs a part of the expected refusal with a function that does one kind of damage to an
    // otherwise good file. Where causes share a text, the rows reach it from different sides, such
    // as below and above the kernel or through the linker's relocations and an appended list.
    const std::pair<const char*, void (*)(kernel_file&)> cases[] = {
        {"empty", [](auto& f) { f.contents.clear(); }},
        {"cut short", [](auto& f) { f.contents.resize(40); }},
        {"cut short", [](auto& f) { f.contents.pop_back(); }},
        {"cut short", [](auto& f) { f.segment(1).p_offset = 0xfffffffe; }},
        {"not a 32-bit", [](auto& f) { f.header().e_ident.ei_class = 2; }},
        {"i386", [](auto& f) { f.header().e_machine = 40; }},
        {"not an ELF executable", [](auto& f) { f.header().e_type = 3; }},
        {"size of a program header", [](auto& f) { f.header().e_phentsize = 56; }},
        {"no loadable segment", [](auto& f) { f.header().e_phnum = 0; }},
        {"larger in the file", [](auto& f) { f.segment(1).p_memsz = 1; }},
        {"link address", [](auto& f) { f.segment(0).p_paddr = 0x100000; }},
        {"link address", [](auto& f) { f.segment(1).p_vaddr = f.segment(1).p_paddr; }},
        {"overlap", [](auto& f) { f.segment(0).p_memsz = 0x1001; }},
        {"too large", [](auto& f) { f.segment(1).p_memsz = 0x1f000000 - 0xfff; }},
        {"too large", [](auto& f) { f.segment(1).p_memsz = 0xffffffff; }},
        {"entry point", [](auto& f) { f.header().e_entry += 0xc0000000; }},
        {"entry point", [](auto& f) { f.header().e_entry += 0x100; }},
        {"outside the kernel", [](auto& f) { f.relocation().r_offset = 0xc1001009; }},
        {"outside the kernel",
         [](auto& f) {
             // One byte below the virtual link address 0xc1000000.
             f.append({0, 0xc0ffffff});
         }},
        {"outside the kernel",
         [](auto& f) {
             // The other side: an address behind the kernel's contents.
             f.append({0, 0xc100100d});
         }},
        {"overlap",
         [](auto& f) {
             // An address listed twice would have the distance added to its word twice.
             f.append({0, 0xc1001000, 0xc1001000});
         }},
        {"leading zero word", [](auto& f) { f.append({0xc1001000}); }},
        {"overlap",
         [](kernel_file& f) { f.at<elf::relocation>(f.rel_data().sh_offset).r_offset += 1; }},
        {"run-time", [](auto& f) { f.rel_text().sh_flags |= elf::SHF_ALLOC; }},
        {"--emit-relocs",
         [](auto& f) { f.rel_text().sh_flags = f.rel_data().sh_flags = elf::SHF_ALLOC; }},
        {"no symbol", [](auto& f) { f.relocation().r_info |= 0xff0000; }},
        {"no section", [](auto& f) { f.rel_text().sh_link = 99; }},
    };
    // Linked once and then copied, so no damage carries over to the next case.
    const kernel_file sound;
    for (const auto& [cause, damage] : cases) {
        kernel_file file = sound;
        damage(file);
        expect_refused(file, cause);
    }
}

TEST(Kernel, WhatCannotBeMovedOrProtectedIsRefused) {
    // A 16-bit word cannot hold the address. The linker would stop at that overflow, but
    // --noinhibit-exec makes it write the file anyway.
    expect_refused(kernel_file({.source = ".data; .word entry",
                                .link_options = {"--emit-relocs", "--noinhibit-exec"}}),
                   "against entry cannot be moved");
    // The call stores a distance from code that moves to a target that does not, so it would be
    // wrong after any move.
    expect_refused(
        kernel_file(
            {.source = "call fixed", .sections = "fixed = ABSOLUTE(0x1234);", .linker = "ld.lld"}),
        "against fixed cannot be moved");
    expect_refused(kernel_file({.source = "addl entry@GOT(%ebx), %eax",
                                .sections = ". = ALIGN(4096); .got : { *(.got*) }",
                                .linker = "ld.lld"}),
                   "-fno-pic");
    // The 0 selects absolute pointers, which puts addresses into the exception frames.
    expect_refused(kernel_file({.source = ".cfi_startproc; .cfi_personality 0, entry;"
                                          ".cfi_lsda 0, entry; call entry; .cfi_endproc",
                                .sections = ".eh_frame : { *(.eh_frame) }",
                                .linker = "ld.lld",
                                .link_options = {"--emit-relocs", "--gc-sections"}}),
                   "exception frames");
    // Without the alignment, .data begins on the page where the code ends, and one page cannot be
    // protected in two ways.
    expect_refused(kernel_file({.sections = ".data : { *(.data) }"}), "ALIGN(4096)");
}

} // namespace
} // namespace orvex::rig
