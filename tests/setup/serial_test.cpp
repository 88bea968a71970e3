// The early serial console.
#include "tests/setup/scripted_pc.hpp"

namespace orvex::rig {
namespace {

// The registers that the setup touches, as a 16550 has them.
struct uart {
    u16 divisor;
    u8 line_control = 0x1b;
    u32 busy_reads = 0;
    std::string sent;

    // The handlers hold this, so the uart has to stay in place until the run is over.
    void connect(scripted_pc& pc, u16 port) {
        // Bit 7 of the line control turns the first two ports into the divisor.
        const auto latch = [this] { return (line_control & 0x80) != 0; };
        pc.port_readers[port] = [=, this] { return latch() ? divisor & 0xff : 0; };
        pc.port_readers[port + 1] = [=, this] { return latch() ? divisor >> 8 : 0; };
        pc.port_readers[port + 3] = [this] { return line_control; };
        pc.port_readers[port + 5] = [this] {
            // Busy is 0xdf, every bit but the one for an empty transmitter, so a poll that looks
            // at other bits goes astray.
            return busy_reads == 0 ? 0x20 : (--busy_reads, 0xdf);
        };
        pc.port_writers[port] = [=, this](u8 value) {
            if (latch()) {
                divisor = (divisor & 0xff00) | value;
            } else {
                sent += static_cast<char>(value);
            }
        };
        pc.port_writers[port + 1] = [=, this](u8 value) {
            divisor = latch() ? (divisor & 0x00ff) | value << 8 : divisor;
        };
        pc.port_writers[port + 3] = [this](u8 value) { line_control = value; };
    }
};

TEST(SetupSerial, OptionsChooseThePortAndTheRate) {
    const struct {
        std::string options;
        u16 port;
        u32 rate;
        // A console=uart,io option that ends with the port takes over the rate in force: 0x180 is
        // 115200 / 300. A divisor of 0 gives 9600 instead.
        u16 divisor_before = 0x180;
    } cases[] = {
        {"earlyprintk=serial", 0x3f8, 9600},
        {"earlyprintk=serial,19200", 0x3f8, 19200},
        {"earlyprintk=serial,ttyS1,38400", 0x2f8, 38400},
        {"earlyprintk=,ttyS1", 0x2f8, 9600},
        {"earlyprintk=ttyS2,0x12c", 0x3f8, 300},
        {"earlyprintk=serial,0x2e8,115200", 0x2e8, 115200},
        {"earlyprintk=serial,0x0,115200", 0x3f8, 9600},
        {"earlyprintk=ttyS0,230400", 0x3f8, 230400},
        {"earlyprintk=ttyS0,57600 earlyprintk=ttyS", 0x3f8, 9600}, // the old value lies behind
        {"earlyprintk=ttyS0 console=uart,io,0x2f8,300", 0x3f8, 9600},
        {"earlyprintk=vga console=uart8250,io,0x3f8,115200n8", 0x3f8, 115200},
        {"console=uart,io,0x2f8", 0x2f8, 300},
        {"console=uart,io,0x2f8", 0x2f8, 9600, 0},
        {"console=uart,io,760,", 0x2f8, 9600},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        scripted_pc pc({.command_line = c.options + " debug"});
        uart chip{c.divisor_before};
        chip.connect(pc, c.port);
        ASSERT_TRUE(pc.boot());
        // 9600 gives 12, and 230400 gives 0 by integer division.
        EXPECT_EQ(chip.divisor, 115200 / c.rate);
        EXPECT_EQ(chip.line_control, 0x03);
        EXPECT_EQ(chip.sent, "early console in setup code\r\n");
        EXPECT_EQ(pc.teletype, chip.sent);
    }
}

TEST(SetupSerial, OtherValuesTouchNoPort) {
    for (const std::string options : {"earlyprintk=", "earlyprintk=,0x3f8", "console=ttyS0,9600",
                                      "console=uart,io,0", "console=uart,mmio,0x3f8"}) {
        scripted_pc pc({.command_line = options + " debug"});
        ASSERT_TRUE(pc.boot());
        // A port access before the memory query would stand first in the trace. Later ones are not
        // looked at.
        EXPECT_THAT(pc.trace, testing::StartsWith("int15(e820,")) << options;
    }
}

TEST(SetupSerial, ProgramsTheUartInOrderAndOutwaitsABusyOne) {
    scripted_pc pc({.command_line = "console=uart,io,0x3f8 debug"});
    // The first character uses up 65535 busy polls and is then sent regardless. That leaves two
    // busy answers and a ready one before the second, and a single poll before the third.
    uart chip{.divisor = 0x0c, .busy_reads = 65535 + 2};
    chip.connect(pc, 0x3f8);
    ASSERT_TRUE(pc.boot());
    // The polls are taken out so that the order shows. 0x1b | 0x80 opens the latch to read the
    // divisor, 0x1b is put back, and the 12 found there is programmed again.
    EXPECT_THAT(without(pc.trace, "3fd? "),
                testing::StartsWith("3fb? 3fb=9b 3f8? 3f9? 3fb=1b "
                                    "3fb=3 3f9=0 3fa=0 3fc=3 3fb? 3fb=83 3f8=c 3f9=0 3fb=3 "));
    EXPECT_NE(pc.trace.find(" 3f8=65 3fd? 3fd? 3fd? 3f8=61 3fd? 3f8=72 "), std::string::npos);
}

} // namespace
} // namespace orvex::rig
