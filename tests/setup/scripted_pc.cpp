/*
 * Runs the real-mode setup in the Unicorn emulator against a machine made of callbacks. The
 * constructor lays out memory as a loader would; boot then writes the header, hooks instructions,
 * interrupts, ports and memory writes, and starts the code. Interrupts go from answer_interrupt to
 * serve, which prefers a test's own service to the adapter, keyboard and clock, and port reads
 * prefer a test's reader in the same way. What happens is gathered in trace and teletype, and a
 * breach that a hook notices throws. Time passes only as the clock is read.
 */
#include "tests/setup/scripted_pc.hpp"

#include <algorithm>

#include "lib/align.hpp"
#include "mkimage/refusal.hpp"
#include "tests/rig/image.hpp"

namespace orvex::rig {
namespace {

constexpr u32 segment_size = 0x10000;
constexpr u32 zero_flag = 1U << 6;
constexpr u8 junk = 0xa5;
constexpr u8 hlt = 0xf4;
constexpr u32 most_instructions = 5'000'000;

std::string digits(u64 value) {
    return hex(value).substr(2);
}

image& shipped_image() {
    static image made(test_kernel().file());
    return made;
}

bool is_prefix(u8 byte) {
    return std::string_view("\x26\x2e\x36\x3e\x64\x65\x66\x67\xf2\xf3").find(byte) !=
           std::string_view::npos;
}

// Of the opcodes that follow 0F. The one-byte opcodes have not changed since.
bool known_to_the_386(u8 opcode) {
    constexpr std::pair<u8, u8> ranges[] = {{0x00, 0x03}, {0x06, 0x06}, {0x20, 0x23}, {0x80, 0xa1},
                                            {0xa3, 0xa5}, {0xa8, 0xa9}, {0xab, 0xad}, {0xaf, 0xaf},
                                            {0xb2, 0xb7}, {0xba, 0xbf}};
    return std::ranges::any_of(ranges,
                               [&](auto r) { return opcode >= r.first && opcode <= r.second; });
}

std::string describe(u8 vector, const bios_registers& r) {
    std::string values = digits(r.eax);
    const u32 rest[] = {r.ebx, r.ecx, r.edx};
    // Counts up to the last register that is not zero, so zeros in between stay: AX=100, CX=607
    // gives int10(100,0,607).
    const u32 count = r.edx != 0 ? 3 : r.ecx != 0 ? 2 : r.ebx != 0 ? 1 : 0;
    for (const u32 value : std::span(rest, count)) {
        values += "," + digits(value);
    }
    return "int" + digits(vector) + "(" + values + ") ";
}

} // namespace

const linked_program& setup_symbols() {
    static const linked_program program(built("setup.elf"));
    return program;
}

scripted_pc::scripted_pc(const loader& how)
    : emulator(UC_MODE_16, 2 << 20), header(shipped_image().header()), how_(how) {
    // Junk goes in first, so that what the loaded sectors leave uncovered is not zero by luck.
    write(address(0), bytes(segment_size, junk));
    write(address(0), shipped_image().setup_area().first(how.sectors * 512));
    write_as(protected_entry, hlt);

    header.protected_entry_address = protected_entry;
    header.video_mode_request = how.video_mode;
    header.command_line_address = how.command_line_address;
    if (how.command_line_address != 0) {
        write_string(how.command_line_address, how.command_line);
    }
    if (how.heap_end_offset) {
        header.loader_flags |= loader_flag::heap_end_is_valid;
        header.heap_end_offset = *how.heap_end_offset;
    }
}

bool scripted_pc::boot() {
    write_as(address(loader_header_offset), header);
    code_ = read(address(0), setup_symbols()["code_end"]);
    adapter.power_on();

    on_code(address(0), address(segment_size),
            [&](u32 at) { before_instruction(at - address(0)); });
    on_interrupt([&](u32 vector) { answer_interrupt(vector); });
    on_cpuid([&] { answer_cpuid(); });
    connect_ports();
    watch_memory();

    set(UC_X86_REG_CS, how_.segment + 0x20);
    set(UC_X86_REG_DS, how_.segment);
    set(UC_X86_REG_ES, 0x0777);
    set(UC_X86_REG_SS, how_.stack_in_segment ? how_.segment : 0);
    set(UC_X86_REG_ESP, 0xdead0000 | how_.sp);
    set(UC_X86_REG_EFLAGS, direction_flag);
    // CS lies 0x20 paragraphs, 0x200 bytes, above DS. With junk in the upper half of ESP and the
    // direction flag set, the setup cannot take either for clear.
    run(address(entry_jump_offset));

    EXPECT_LE(stack_depth(), setup_stack_share);
    // hlt is one byte long, so EIP stands just behind the one at protected_entry. A halt anywhere
    // else gives false.
    return get(UC_X86_REG_EIP) == protected_entry + 1;
}

std::string scripted_pc::text() const {
    return without(teletype, "\r");
}

void scripted_pc::connect_ports() {
    on_port_read([&](u16 port) {
        trace += digits(port) + "? ";
        return port_readers.contains(port) ? port_readers[port]()
                                           : adapter.read_port(port).value_or(0xff);
    });
    on_port_write([&](u16 port, u32 value, u32) {
        trace += digits(port) + "=" + digits(value) + " ";
        // The adapter keeps the low byte, which in a word write is the index: 0x0c11 to 0x3d4
        // selects 0x11. A test's writer is called as well, not instead.
        adapter.write_port(port, value);
        if (port_writers.contains(port)) {
            port_writers[port](value);
        }
    });
}

void scripted_pc::watch_memory() {
    // heap_end_offset counts from the entry jump: 0xde00 + 0x200 is 0xe000. Without a heap the
    // zeroed data still has to be writable.
    const u32 heap_end = std::max(setup_symbols()["zeroed_data_end"],
                                  how_.heap_end_offset.value_or(0) + entry_jump_offset);
    on_memory_write(0, UINT32_MAX, [=, this](u32 at, u32 size) {
        const auto inside = [&](u32 start, u32 length) {
            return at >= start && at + size <= start + length;
        };
        // Until the stack is known stack_top_ is 0 and this wraps to 0xfffffc00, so heap_end is
        // the limit. Afterwards the stack's own KiB caps the heap, even if the loader promised
        // more.
        const u32 stack_start = stack_top_ - smallest_stack;
        if (!inside(address(0), std::min(heap_end, stack_start)) &&
            !inside(address(stack_start), smallest_stack) && !inside(0x200, 4) &&
            !inside(adapter.text_base(), 0x8000)) {
            throw std::runtime_error("stray write at " + hex(at));
        }
    });

    // Unicorn lets an offset run past the end of its segment, where a processor would fault. A hook
    // on reads would make it lose its way at a far return, so the memory there is taken away.
    for (const u32 segment : {address(0), adapter.rom}) {
        uc_mem_unmap(engine(), align_up(segment + segment_size, page_size), segment_size / 2);
    }
}

void scripted_pc::before_instruction(u32 offset) {
    if (++instructions_ > most_instructions) {
        throw std::runtime_error("still running at " + hex(offset));
    }
    // The hook comes before the instruction, so what rdmsr left in EDX:EAX can be replaced only
    // now, one instruction later.
    if (std::exchange(msr_was_read_, false)) {
        set(UC_X86_REG_EAX, cpu.msr_value);
        set(UC_X86_REG_EDX, cpu.msr_value >> 32);
    }

    // The stack has been chosen by the time that the entry enables interrupts.
    constexpr u8 sti = 0xfb;
    if (stack_top_ == 0 && code_.at(offset) == sti) {
        stack_top_ = get(UC_X86_REG_ESP);
    }
    // SP counts only while SS is the setup's own segment; an offset into another one would spoil
    // the depth.
    if (stack_top_ != 0 && get(UC_X86_REG_SS) == how_.segment) {
        lowest_sp_ = std::min<u32>(lowest_sp_, get(UC_X86_REG_SP));
    }

    while (is_prefix(code_.at(offset))) {
        ++offset;
    }
    constexpr u8 popf = 0x9d;
    if (code_[offset] == popf) {
        // popf is about to load these flags from the stack. A processor without alignment checks
        // cannot set bit 18 and one without CPUID cannot set bit 21, so they are cleared in memory
        // first, and code that toggles them finds them stuck at 0.
        const u32 stuck =
            (cpu.alignment_check ? 0 : 1U << 18) | (cpu.vendor.empty() ? 1U << 21 : 0);
        const u32 top = address(get(UC_X86_REG_SP));
        write_as(top, read_as<u32>(top) & ~stuck);
    } else if (code_[offset] == 0x0f) {
        before_two_byte_opcode(code_[offset + 1]);
    }
}

void scripted_pc::before_two_byte_opcode(u8 opcode) {
    constexpr u8 wrmsr = 0x30;
    constexpr u8 rdmsr = 0x32;
    constexpr u8 cpuid = 0xa2;
    const bool came_with_cpuid = opcode == cpuid || opcode == rdmsr || opcode == wrmsr;
    if (came_with_cpuid ? cpu.vendor.empty() : !known_to_the_386(opcode)) {
        throw std::runtime_error("invalid opcode 0x0f " + hex(opcode));
    }
    msr_was_read_ = opcode == rdmsr;
    if (opcode == wrmsr) {
        msr_was_written_ = true;
        trace += "msr" + digits(get(UC_X86_REG_ECX)) + "=" +
                 digits(u64{get(UC_X86_REG_EDX)} << 32 | get(UC_X86_REG_EAX)) + " ";
    }
}

void scripted_pc::answer_cpuid() {
    // Leaf 0 spreads the twelve characters over EBX, EDX and ECX in that order, while the arrays
    // run EAX, EBX, ECX, EDX; hence word 2 before word 1.
    const auto vendor = [&](u32 word) { return load<u32>(cpu.vendor.data() + 4 * word); };
    const std::map<u32, std::array<u32, 4>> leaves = {
        {0, {1, vendor(0), vendor(2), vendor(1)}},
        {1, {cpu.signature, 0, 0, cpu.features | (msr_was_written_ ? cpu.hidden_features : 0)}},
        {0x80000000, {0x80000001}},
        {0x80000001, {0, 0, 0, cpu.long_mode ? 1U << 29 : 0}},
    };
    const auto [eax, ebx, ecx, edx] = leaves.at(get(UC_X86_REG_EAX));
    set(UC_X86_REG_EAX, eax);
    set(UC_X86_REG_EBX, ebx);
    set(UC_X86_REG_ECX, ecx);
    set(UC_X86_REG_EDX, edx);
}

void scripted_pc::answer_interrupt(u8 vector) {
    const cpu_registers in = registers();
    // The setup must call with carry set and with interrupts and direction clear.
    if ((in.eflags & (carry_flag | interrupt_flag | direction_flag)) != carry_flag) {
        throw std::runtime_error("interrupt " + hex(vector) + " with flags " + hex(in.eflags));
    }
    bios_registers r{in.eax, in.ebx, in.ecx, in.edx, in.edi, static_cast<u16>(in.es), true, false};
    serve(vector, r);

    // Wipes the 512 bytes below ESP, as interrupt handlers might. Whatever the setup left there is
    // lost.
    constexpr u32 bios_share = smallest_stack - setup_stack_share;
    write(address(in.esp - bios_share), bytes(bios_share, junk));
    set(UC_X86_REG_EAX, r.eax);
    set(UC_X86_REG_EBX, r.ebx);
    set(UC_X86_REG_ECX, r.ecx);
    set(UC_X86_REG_EDX, r.edx);
    set(UC_X86_REG_EDI, r.edi);
    set(UC_X86_REG_ES, r.es != in.es ? r.es : 0x0666);
    // ES was spoiled above unless the service changed it, since it may carry a result.
    for (const auto spoiled :
         {UC_X86_REG_ESI, UC_X86_REG_EBP, UC_X86_REG_DS, UC_X86_REG_FS, UC_X86_REG_GS}) {
        set(spoiled, 0x0666);
    }
    set(UC_X86_REG_ESP, 0xbad00000 | in.esp);
    set(UC_X86_REG_EFLAGS, direction_flag | (r.carry ? carry_flag : 0) | (r.zero ? zero_flag : 0));
}

void scripted_pc::serve(u8 vector, bios_registers& r) {
    // Only this exact call counts as teletype; with another BX or CX it lands in the trace.
    if (vector == 0x10 && r.ah() == 0x0e && r.ebx == 7 && r.ecx == 1) {
        teletype += static_cast<char>(r.al());
        return;
    }
    trace += describe(vector, r);
    // The key is the whole of AX, so a test can replace 0x4f02 and leave 0x4f01 to the adapter.
    if (const auto service = services.find({vector, r.eax}); service != services.end()) {
        service->second(r);
    } else if (vector == 0x10) {
        adapter.serve(r);
    } else if (vector == 0x16) {
        serve_keyboard(r);
    } else if (vector == 0x1a && r.ah() == 0x02) {
        serve_clock(r);
    } else if (vector != 0x15) {
        throw std::runtime_error("unexpected " + describe(vector, r));
    }
}

void scripted_pc::type_next_key() {
    // A wait that the test did not script fails here at once instead of running into the
    // instruction limit.
    if (keys.empty()) {
        throw std::runtime_error("waits for a key after: " + text());
    }
    waiting_keys.push_back(keys.front());
    keys.erase(0, 1);
    last_key_second_ = seconds_passed();
}

void scripted_pc::serve_keyboard(bios_registers& r) {
    if (r.ah() == 0x00) {
        if (waiting_keys.empty()) {
            type_next_key();
        }
        constexpr u16 scan_code = 0x4800;
        // The cast keeps a negative char from spreading ones over the scan code.
        r.eax = scan_code | static_cast<u8>(waiting_keys.front());
        waiting_keys.pop_front();
    } else if (r.ah() == 0x01) {
        r.zero = waiting_keys.empty();
    }
}

void scripted_pc::serve_clock(bios_registers& r) {
    ++clock_reads_;
    // Three reads make a second. The clock starts at 45, so the 45th read wraps to 0, and a wait
    // has to cope with that. DH holds BCD: 48 becomes 0x48.
    const u32 second = (45 + seconds_passed()) % 60;
    r.edx = (second / 10 << 4 | second % 10) << 8;
    if (!keys.empty() && seconds_passed() >= last_key_second_ + seconds_before_key) {
        type_next_key();
    }
}

u32 occurrences(const std::string& text, const std::string& piece) {
    // The piece must not be empty. Occurrences do not overlap: aaa holds aa once, (3 - 1) / 2.
    return (text.size() - without(text, piece).size()) / piece.size();
}

std::string without(const std::string& text, const std::string& piece) {
    std::string rest;
    std::size_t from = 0;
    // The search goes on in the text, not in the result: taking ab out of aabb leaves ab.
    for (std::size_t at = 0; (at = text.find(piece, from)) != std::string::npos;
         from = at + piece.size()) {
        rest.append(text, from, at - from);
    }
    return rest.append(text, from);
}

} // namespace orvex::rig
