// The memory, keyboard and SpeedStep queries, and the A20 gate.
#include "tests/setup/scripted_pc.hpp"

namespace orvex::rig {
namespace {

using testing::HasSubstr;

// Scripts the answers of the BIOS, the keyboard controller and port 0x92, and checks what the
// setup stores from them and how it opens the A20 gate. The memory and query tests install
// handlers in the machine's services, boot, and read the boot information page. The A20 tests use
// a machine that mimics the wrapping of addresses at 1 MiB and opens its gate once the trace ends
// with a given series of steps. What the setup did is then read back from that same trace.
constexpr u32 smap = 0x534d4150;
// Marks an event that does not happen: an index is the top byte of EBX, so it cannot reach this
// value.
constexpr u32 never = UINT32_MAX;

// A carry ends the map and keeps what came before, even if the signature is wrong in the same
// answer. A wrong signature without carry discards the whole map, so "turns bad" expects 0 and not
// 4. An endless map stops at 128 records.
TEST(SetupMemory, KeepsAsMuchOfTheMapAsCanBeTrusted) {
    const struct {
        const char* name;
        u32 last, carry_at, bad_signature_at;
        u32 count;
    } cases[] = {
        {"absent", never, 0, never, 0},        {"one record", 0, never, never, 1},
        {"ends by EBX", 6, never, never, 7},   {"ends by carry", never, 4, 4, 4},
        {"endless", never, never, never, 128}, {"turns bad", never, never, 4, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripted_pc pc;
        pc.services[{0x15, 0xe820}] = [&](bios_registers& r) {
            ASSERT_EQ(r.ecx, 20);
            ASSERT_EQ(r.edx, smap);
            // The index travels in the top byte of EBX, so the setup has to hand back all 32 bits
            // of the continuation value.
            const u32 index = r.ebx >> 24;
            pc.write_as(r.es_di(), memory_map_entry{u64{index} << 32, 4096, memory_kind{index}});
            r.eax = index == c.bad_signature_at ? smap ^ 0x10000 : smap;
            r.ebx = index == c.last ? 0 : (index + 1) << 24;
            // Spoils the registers after each call. The checks above then fail on the next call
            // unless the setup loads ECX and EDX afresh, and a spoiled EDI would misplace the next
            // record.
            r.ecx = r.edx = r.edi = 24;
            r.carry = index == c.carry_at;
        };
        ASSERT_TRUE(pc.boot());

        const boot_info_page page = pc.page();
        ASSERT_EQ(page.memory_map_count, c.count);
        for (u32 i = 0; i < c.count; ++i) {
            EXPECT_EQ(page.memory_map[i].range_base, u64{i} << 32);
            EXPECT_EQ(page.memory_map[i].range_type, memory_kind{i});
        }
        // Neither the full table of 128 records nor the claimed size of 24 bytes may spill into
        // this field.
        EXPECT_THAT(page.reserved_cd0, testing::Each(0));
    }
}

// The first number counts KiB above 1 MiB, the second blocks of 64 KiB above 16 MiB. Thus 0x3c00 +
// 0x1000 * 64 is 0x43c00. CX and DX are preferred unless both are 0, and just their low halves
// count. Below 0x3c00, which is 15 MiB, there is a hole and the second number is left out; above
// it the answer is taken as wrong.
TEST(SetupMemory, CountsOnlyMemoryThatJoinsUp) {
    const std::pair<bios_registers, u32> cases[] = {
        {{0x3c00, 0x1000}, 0x43c00},
        {{0xffff0000, 0, 0xffff3c00, 0xffffffff}, 0x3c00 + 0xffff * 64},
        {{0x3c00, 0x1000, 0x1000, 0x10}, 0x1000},
        {{0x3c00, 0x1000, 0, 0x10}, 0},
        {{0x3c01, 0x1000}, 0},
        {{.eax = 0x3c00, .carry = true}, 0},
    };
    for (const auto& c : cases) {
        scripted_pc pc;
        pc.services[{0x15, 0xe801}] = [&](bios_registers& r) { r = c.first; };
        ASSERT_TRUE(pc.boot());
        EXPECT_EQ(pc.page().e801_memory_kb, c.second);
    }
}

TEST(SetupQueries, StoresTheOtherAnswersWhateverTheCarrySays) {
    scripted_pc pc;
    pc.services[{0x15, 0x8800}] = [](bios_registers& r) { r.eax = 0xfc00; };
    pc.services[{0x16, 0x0200}] = [](bios_registers& r) { r.eax = 0x1122; };
    // The seventh value sets the carry flag, yet the four registers must be stored.
    pc.services[{0x15, 0xe980}] = [](bios_registers& r) { r = {1, 2, 3, 4, 0, 0, true}; };
    ASSERT_TRUE(pc.boot());
    EXPECT_THAT(pc.trace, testing::StartsWith("int15(e820,0,14,534d4150) int15(e801) int15(8800) "
                                              "int16(200) int16(305) int15(e980,0,0,47534943) "));
    const boot_info_page page = pc.page();
    EXPECT_EQ(page.video.legacy_ext_memory_kb, 0xfc00);
    EXPECT_EQ(page.keyboard_shift_flags, 0x22);
    EXPECT_THAT((load<std::array<u32, 4>>(&page.speedstep)), testing::ElementsAre(1, 2, 3, 4));
}

// A machine whose gate is closed until the setup does one certain thing.
class gated_pc : public scripted_pc {
public:
    // The address at low is that of interrupt vector 0x80, and high lies exactly 1 MiB above it,
    // where a closed gate makes both the same. While the gate is closed, each pause copies low to
    // high, so the probe sees its own write there; once open, high holds 0x1234.
    gated_pc(const std::string& opener, const std::function<u8()>& controller_status) {
        constexpr u32 low = 0x200;
        constexpr u32 high = 0x100200;
        write_as(low, vector_80);
        port_readers[0x64] = controller_status;
        port_readers[0x92] = [] { return 0xc1; };

        // The probe pauses between its write and its read.
        port_writers[0x80] = [this](u8) { write_as(high, open_ ? 0x1234 : read_as<u32>(low)); };

        // Millions of tries would take minutes here, so the count is noted and then cut.
        on_code(address("a20_probe"), address("a20_probe") + 1, [=, this](u32) {
            const u32 tries = get(UC_X86_REG_EAX);
            trace += tries == 32 ? "probe " : tries == 0x200000 ? "wait " : "odd-probe ";
            set(UC_X86_REG_EAX, 2);
            open_ = open_ || (!opener.empty() && steps().ends_with(opener));
        });
    }

    // From the moment that interrupts were silenced.
    std::string steps() const {
        const std::string start = "70=80 ";
        return without(trace.substr(trace.find(start) + start.size()), "80=0 ");
    }

    static constexpr u32 vector_80 = 0xffffffff;

private:
    bool open_ = false;
};

// Bits 0 and 1 are clear: there is no byte to fetch, and the controller can take a command.
u8 ready() {
    return 0x1c;
}

u8 absent() {
    return 0xff;
}

const std::string by_bios = "probe int15(2401) probe ";
const std::string by_controller = "64? 64=d1 64? 60=df 64? 64=ff 64? wait ";
// The value read is 0xc1. Bit 1 opens the gate, and bit 0, which would reset the machine, must be
// cleared, hence 0xc2.
const std::string by_port_92 = "92? 92=c2 wait ";

TEST(SetupA20, StopsAtTheFirstMethodThatWorks) {
    std::string floating;
    // A status of 0xff is what an absent controller reads as. After 31 rounds the 32nd such status
    // ends the wait, and no command is sent.
    for (int i = 0; i < 31; ++i) {
        floating += "64? 60? ";
    }
    // Hands out the statuses from the back: 01 and 03 have a byte to fetch from port 0x60, 02
    // means busy, and 00, which then repeats, means ready.
    const auto slow = [statuses = bytes{0x00, 0x02, 0x03, 0x01}]() mutable {
        const u8 status = statuses.back();
        statuses.resize(std::max<std::size_t>(statuses.size() - 1, 1));
        return status;
    };
    const std::string whole_pass = by_bios + "64? probe " + by_controller + by_port_92;
    const std::pair<std::string, std::function<u8()>> cases[] = {
        {"probe ", ready},
        {by_bios, ready},
        {by_bios + "64? probe ", ready},
        {by_bios + "64? 60? 64? 60? 64? 64? probe " + by_controller, slow},
        {whole_pass, ready},
        {by_bios + floating + "64? probe " + by_port_92, absent},
        {whole_pass + by_bios, ready},
    };
    for (const auto& [steps, status] : cases) {
        gated_pc pc(steps, status);
        EXPECT_TRUE(pc.boot());
        EXPECT_EQ(pc.steps(), steps + "f0=0 f1=0 a1=ff 21=fb ");
        EXPECT_EQ(pc.read_as<u32>(0x200), pc.vector_80);
    }
}

TEST(SetupA20, PassesOverAControllerThatStaysBusy) {
    gated_pc pc(by_port_92, [] { return 0x02; });
    EXPECT_TRUE(pc.boot());
    // The wait for a busy controller is bounded by this count; the controller is then skipped for
    // port 0x92.
    EXPECT_EQ(occurrences(pc.trace, "64? "), 100'000);
    EXPECT_THAT(without(pc.steps(), "64? "), HasSubstr(by_bios + "probe " + by_port_92));
}

TEST(SetupA20, GivesUpAfter255Passes) {
    gated_pc pc("", ready);
    EXPECT_FALSE(pc.boot());
    EXPECT_EQ(pc.text(), "A20 gate not responding, unable to boot...\n");
    EXPECT_EQ(occurrences(pc.steps(), by_controller + by_port_92), 255);
    EXPECT_EQ(pc.registers().eflags & interrupt_flag, 0);
    // The probe writes to this vector, so it must have put the old value back even on failure.
    EXPECT_EQ(pc.read_as<u32>(0x200), pc.vector_80);
}

} // namespace
} // namespace orvex::rig
