// The 32-bit road in QEMU, from a small loader.
#include <gmock/gmock.h>
#include <random>

#include "tests/protected_mode/loader32/start.hpp"
#include "tests/rig/qemu.hpp"

namespace orvex::rig {
namespace {

using testing::EndsWith;

// Boots images in QEMU through the small 32-bit loader and checks the machine once it has halted.
// loaded_at() turns load address, image and command line into QEMU options; a test starts a qemu
// with them, waits for the halt and only then reads registers, memory, screen or serial output.
// The kernels range from tiny to several megabytes, with layouts that strain decompression and
// relocation.
TEST(Loader32, KernelFindsTheEntryContractAndThePage) {
    const test_kernel kernel;
    image image(kernel.file());
    for (const auto& [load_address, output] :
         {std::pair{0x100000U, 0x1000000U}, {0x2100000, 0x2200000}}) {
        qemu vm(loaded_at(load_address, image, "root=here"));
        vm.wait_for_halt();
        ASSERT_TRUE(vm.has_entered(kernel));
        EXPECT_EQ(vm.load_address(kernel), output);

        const cpu_registers cpu = vm.registers();
        EXPECT_EQ(cpu.ebx, 0);
        EXPECT_EQ(cpu.ebp, output);
        EXPECT_EQ(cpu.eflags & (interrupt_flag | direction_flag), 0);
        EXPECT_EQ(cpu.cr0 & cr0_paging, 0);
        EXPECT_THAT((std::array{cpu.ds, cpu.es, cpu.fs, cpu.gs, cpu.ss}), testing::Each(0x18));
        EXPECT_GT(cpu.gdt_base, output);
        EXPECT_LT(cpu.gdt_base, output + image.header().required_memory_size);
        EXPECT_EQ(vm.read_as<u64>(cpu.gdt_base + 0x10), 0x00cf9a000000ffff);
        EXPECT_EQ(vm.read_as<u64>(cpu.gdt_base + 0x18), 0x00cf93000000ffff); // now "accessed"

        const boot_info_page page = vm.page();
        EXPECT_EQ(vm.read_string(page.header.command_line_address), "root=here");
        EXPECT_EQ(page.memory_map[0].range_length, 0x9fc00);
        EXPECT_THAT(vm.read_string(page.rsdp_physical_address), testing::StartsWith("RSD PTR "));
    }
}

TEST(Loader32, DamagedPayloadShowsItsMessageAndHalts) {
    image image(test_kernel().file());
    image.corrupt_payload();
    qemu vm(loaded_at(0x100000, image));
    vm.wait_for_halt();
    // The loader puts the cursor on the last row, so the message scrolls in at the bottom, below
    // older text.
    EXPECT_THAT(vm.screen(), EndsWith("\n\nLZMA data is corrupt\n\n -- System halted\n"));
}

// Code-like bytes with a pointer every so often: about 8 MB and 90,000 relocations.
kernel_recipe large_kernel() {
    // The fixed seed gives the same pointers and offsets in each run.
    std::mt19937 random(1);
    const bytes phrases = random_bytes(0x8000);
    std::string source;
    // One round is 85 bytes, a 4-byte pointer and 81 others, so 90,000 rounds make 7,650,000 and
    // pointers fall on odd addresses too. Targets just below 8,000,000 are still inside the kernel
    // because .bss adds 0x100000 bytes.
    for (int i = 0; i < 90'000; ++i) {
        source += i == 70'000 ? ".data\n" : "";
        source += ".long entry + " + std::to_string(random() % 8'000'000) + "\n.byte 0";
        for (u32 n = 0, from = random() % 0x7f00; n < 80; ++n) {
            // Every eighth byte is random, which breaks up the repeated phrases. The index stays
            // below 0x7f00 + 80 and thus within the 0x8000 bytes of phrases.
            source += "," + std::to_string(n % 8 == 0 ? random() % 256 : phrases[from + n]);
        }
        source += "\n";
    }
    return {.source = source + ".bss; .skip 0x100000"};
}

kernel_recipe with_data(const std::string& data) {
    // Pointers on both sides of the data put relocations before its first byte and after its last.
    return {.source = ".data; .long entry\n" + data + "\n.long entry"};
}

struct awkward_kernel {
    const char* name;
    // A function, so that the kernel is made when its test runs and not along with the table.
    kernel_recipe (*recipe)();
};

const awkward_kernel awkward_kernels[] = {
    {"Large", large_kernel},
    {"Tiny", [] { return kernel_recipe{.source = ".long entry"}; }},
    {"Incompressible", [] { return with_data(include_bytes(random_bytes(1 << 20))); }},
    {"EmptyFirstHalf",
     [] { return with_data(".skip 0x200000" + include_bytes(random_bytes(2 << 20))); }},
    {"EmptySecondHalf",
     [] { return with_data(include_bytes(random_bytes(2 << 20)) + ".skip 0x200000"); }},
    {"FarApartInMemory",
     [] {
         // The gap between the sections is 24 MB and one byte, and pointers cross it both ways.
         return kernel_recipe{.source = ".data; .long far, entry" +
                                        include_bytes(random_bytes(0x5000)) +
                                        ".section .far, \"aw\"; .byte 1; far: .long entry, far",
                              .sections = ". = ALIGN(4096) + 0x2000; .data : { *(.data) }"
                                          ". += 0x1800001; .far : { *(.far) }"};
     }},
};

class AwkwardKernel : public testing::TestWithParam<awkward_kernel> {};

TEST_P(AwkwardKernel, IsLoadedAsTheLinkerWouldPlaceIt) {
    const test_kernel kernel(GetParam().recipe());
    const image image(kernel.file());
    for (const u32 load_address : {0x100000, 0x3000000}) {
        qemu vm(loaded_at(load_address, image));
        vm.wait_for_halt();
        EXPECT_TRUE(vm.has_entered(kernel)) << vm.screen();
        EXPECT_EQ(vm.load_address(kernel), std::max(load_address, 0x1000000U));
    }
}

// The names in the table become part of the test names, so they must be unique.
INSTANTIATE_TEST_SUITE_P(Loader32, AwkwardKernel, testing::ValuesIn(awkward_kernels),
                         [](const auto& info) { return info.param.name; });

TEST(Loader32, DemoKernelRunsRelocated) {
    qemu vm(loaded_at(0x2100000, image(built("demo-kernel.elf")), "hello"));
    vm.wait_for_halt();
    EXPECT_THAT(vm.serial(), testing::HasSubstr("0x02200000\r\ncommand line: hello\r\n"));
    EXPECT_THAT(vm.serial(), testing::HasSubstr("0x0000000000 - 0x000009fbff usable"));
}

} // namespace
} // namespace orvex::rig
