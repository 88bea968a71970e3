// A PC whose loader, BIOS, ports and processor a test describes, and that runs the shipped setup up
// to the jump into the protected-mode part.
//
// Every run fails if the setup uses an instruction that the processor lacks, writes to memory that
// is not its own, or takes more than its share of the stack. The BIOS is rude: it spoils the
// segment registers, the direction flag, the upper half of ESP and its own share of the stack.
#pragma once

#include <deque>
#include <gmock/gmock.h>

#include "tests/rig/linked_program.hpp"
#include "tests/setup/scripted_adapter.hpp"

namespace orvex::rig {

// Of the 1 KiB that an old loader leaves, half is for the BIOS and its interrupt handlers.
constexpr u32 smallest_stack = 1024;
constexpr u32 setup_stack_share = smallest_stack / 2;

const linked_program& setup_symbols();

struct loader {
    u16 video_mode = vmode_standard;
    u16 segment = 0x1000;
    bool stack_in_segment = true;
    u16 sp = 0xe000;
    std::optional<u16> heap_end_offset = 0xde00;
    std::string command_line;
    u32 command_line_address = 0x2fff8;
    u32 sectors = 32;
};

struct processor {
    static constexpr u32 required_features = 0x8101; // fpu, cx8, cmov

    bool alignment_check = true;
    std::string vendor = "GenuineIntel"; // empty: no CPUID
    u32 signature = 0x0680;
    u32 features = required_features;
    bool long_mode = false;

    // Every MSR starts out with this. Once one has been written, CPUID shows the hidden features.
    u64 msr_value = 0x12345678'0000c001;
    u32 hidden_features = 0;
};

class scripted_pc : public emulator {
public:
    static constexpr u32 protected_entry = 0x180000;

    explicit scripted_pc(const loader& how = {});

    // To be changed before boot().
    loader_header header;
    processor cpu;
    scripted_adapter adapter{*this};
    std::map<std::pair<u8, u16>, std::function<void(bios_registers&)>> services; // vector and AX
    std::map<u16, std::function<u8()>> port_readers;                             // else 0xff
    std::map<u16, std::function<void(u8)>> port_writers;
    std::deque<char> waiting_keys;
    std::string keys;           // typed one by one, when the setup waits for them
    u32 seconds_before_key = 0; // of a wait that watches the clock

    // Whether the setup went on to the protected-mode part; if not, it has halted.
    bool boot();

    u32 address(u32 offset) const { return how_.segment * 16 + offset; }
    u32 address(const std::string& symbol) const { return address(setup_symbols()[symbol]); }

    // What went to the teletype, as it is and with plain line feeds.
    std::string teletype;
    std::string text() const;

    // Everything else that the setup did to the machine, in hexadecimal, a blank after each:
    //   int10(AX,BX,CX,DX) without the zeros at the end, PORT=VALUE, PORT?, msrNUMBER=VALUE
    std::string trace;

    u32 seconds_passed() const { return clock_reads_ / reads_per_second; }
    u32 stack_top() const { return stack_top_; }
    u32 stack_depth() const { return stack_top_ - lowest_sp_; }

private:
    static constexpr u32 reads_per_second = 3;

    void connect_ports();
    void watch_memory();
    void before_instruction(u32 offset);
    void before_two_byte_opcode(u8 opcode);
    void answer_cpuid();
    void answer_interrupt(u8 vector);
    void serve(u8 vector, bios_registers& r);
    void serve_keyboard(bios_registers& r);
    void serve_clock(bios_registers& r);
    void type_next_key();

    loader how_;
    bytes code_;
    u32 stack_top_ = 0;
    u32 lowest_sp_ = UINT32_MAX;
    u32 clock_reads_ = 0;
    u32 last_key_second_ = 0;
    u32 instructions_ = 0;
    bool msr_was_read_ = false;
    bool msr_was_written_ = false;
};

// How often the piece occurs in the text.
u32 occurrences(const std::string& text, const std::string& piece);

// The text without any occurrence of the piece.
std::string without(const std::string& text, const std::string& piece);

} // namespace orvex::rig
