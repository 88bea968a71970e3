/*
 * Drives one Unicorn x86 engine for a test: registers and memory go through small wrappers, and
 * run() executes guest code until it halts, is stopped, faults or uses up the time limit. The on_
 * functions fit Unicorn's differently shaped callbacks to one three-number hook type, kept in
 * hooks_, whose address Unicorn hands back as user data. An exception from a handler is parked in
 * thrown_ until run() can raise it again outside Unicorn.
 */
#include "tests/rig/emulator.hpp"

#include <utility>

#include "mkimage/refusal.hpp"

namespace orvex::rig {
namespace {

void check(uc_err status, const std::string& action) {
    if (status != UC_ERR_OK) {
        throw std::runtime_error(action + ": " + uc_strerror(status));
    }
}

// Unary plus turns the lambda into a plain function pointer, which uc_hook_add takes as void*.
// This compiles only for lambdas that capture nothing, so their state has to arrive through the
// user data.
template <class Lambda>
void* callback(Lambda lambda) {
    return reinterpret_cast<void*>(+lambda);
}

constexpr u32 everywhere = UINT32_MAX;

} // namespace

// Unicorn maps whole 4 KiB pages only, so a memory size that is not a multiple of that throws
// here.
emulator::emulator(uc_mode mode, u32 memory_size) {
    check(uc_open(UC_ARCH_X86, mode, &engine_), "starting Unicorn");
    check(uc_mem_map(engine_, 0, memory_size, UC_PROT_ALL), "mapping memory");
}

emulator::~emulator() {
    uc_close(engine_);
}

// Unicorn stores only as many bytes as the register has. The zeroed 64-bit value keeps the upper
// bytes of a 16-bit selector clear, and leaves room for the widest register read this way.
u32 emulator::get(uc_x86_reg reg) const {
    u64 value = 0;
    uc_reg_read(engine_, reg, &value);
    return value;
}

void emulator::set(uc_x86_reg reg, u32 value) {
    const u64 wide = value;
    check(uc_reg_write(engine_, reg, &wide), "setting a register");
}

// GDTR does not fit the eight bytes that get() offers, so it is read into Unicorn's own structure.
// The values are listed in the order of the fields of cpu_registers, and must stay in it.
cpu_registers emulator::registers() {
    uc_x86_mmr gdt{};
    uc_reg_read(engine_, UC_X86_REG_GDTR, &gdt);
    return {get(UC_X86_REG_EAX),    get(UC_X86_REG_EBX), get(UC_X86_REG_ECX),
            get(UC_X86_REG_EDX),    get(UC_X86_REG_ESI), get(UC_X86_REG_EDI),
            get(UC_X86_REG_EBP),    get(UC_X86_REG_ESP), get(UC_X86_REG_EIP),
            get(UC_X86_REG_EFLAGS), get(UC_X86_REG_CS),  get(UC_X86_REG_DS),
            get(UC_X86_REG_ES),     get(UC_X86_REG_FS),  get(UC_X86_REG_GS),
            get(UC_X86_REG_SS),     get(UC_X86_REG_CR0), static_cast<u32>(gdt.base)};
}

bytes emulator::read(u32 address, u32 size) {
    bytes contents(size);
    check(uc_mem_read(engine_, address, contents.data(), size), "reading at " + hex(address));
    return contents;
}

void emulator::write(u32 address, std::span<const u8> contents) {
    check(uc_mem_write(engine_, address, contents.data(), contents.size()),
          "writing at " + hex(address));
}

void emulator::write_string(u32 address, const std::string& text) {
    // The extra byte is the terminating zero, which c_str() guarantees.
    write(address, {reinterpret_cast<const u8*>(text.c_str()), text.size() + 1});
}

void emulator::run(u32 start) {
    // The limit is given in microseconds, 120 s being 120000000. The final 0 sets no limit on the
    // number of instructions.
    const uc_err status =
        uc_emu_start(engine_, start, everywhere, std::chrono::microseconds(time_limit).count(), 0);
    // This comes before the status, because a run ended by stop() can count as a success. Clearing
    // thrown_ also matters for the next run: while it is set, no hook calls its handler.
    if (thrown_) {
        std::rethrow_exception(std::exchange(thrown_, nullptr));
    }
    const std::string where = "at " + hex(get(UC_X86_REG_CS)) + ":" + hex(get(UC_X86_REG_EIP));
    check(status, where);
    // Unicorn does not report a timeout as an error, so it takes a separate question to tell it
    // from a halt.
    std::size_t timed_out = 0;
    uc_query(engine_, UC_QUERY_TIMEOUT, &timed_out);
    if (timed_out != 0) {
        throw std::runtime_error("still running " + where);
    }
}

void emulator::stop() {
    uc_emu_stop(engine_);
}

// The body is the address of an element of hooks_, as add_hook() registered it.
u32 emulator::call(void* body, u32 a, u32 b, u32 c) {
    return (*static_cast<hook*>(body))(a, b, c);
}

// Unicorn keeps the address of the stored hook, so hooks_ is a list, whose elements stay in place
// as more are added. The end is exclusive here but inclusive in Unicorn: [0x1000, 0x1010) is
// registered as 0x1000 to 0x100f. The start must lie below the end, since Unicorn takes a reversed
// range to mean all addresses.
void emulator::add_hook(uc_hook_type type, void* callback, u32 start, u32 end, hook body,
                        int instruction) {
    // An exception must not unwind through Unicorn, so it waits for run() to end.
    hooks_.emplace_back([this, body = std::move(body)](u32 a, u32 b, u32 c) {
        try {
            // Hooks may still fire before the engine comes to rest. They then answer 0 without
            // running, so the first exception is the one that run() reports.
            return thrown_ ? 0 : body(a, b, c);
        } catch (...) {
            thrown_ = std::current_exception();
            stop();
            return 0U;
        }
    });
    uc_hook handle = 0;
    // The instruction is a variadic argument that matters for UC_HOOK_INSN; the other hook types
    // used here ignore it.
    check(
        uc_hook_add(engine_, &handle, type, callback, &hooks_.back(), start, end - 1, instruction),
        "adding a hook");
}

void emulator::on_interrupt(std::function<void(u32)> handler) {
    add_hook(UC_HOOK_INTR, callback([](uc_engine*, u32 vector, void* body) { call(body, vector); }),
             0, everywhere, [handler = std::move(handler)](u32 vector, u32, u32) {
                 handler(vector);
                 return 0U;
             });
}

// What the handler returns is what the guest's IN receives. The width of the access is not passed
// on.
void emulator::on_port_read(std::function<u32(u16)> handler) {
    add_hook(
        UC_HOOK_INSN,
        callback([](uc_engine*, u32 port, int, void* body) { return call(body, port); }), 0,
        everywhere, [handler = std::move(handler)](u32 port, u32, u32) { return handler(port); },
        UC_X86_INS_IN);
}

// Unicorn gives the size before the value, and the handler takes them the other way round: writing
// the byte 0x41 to port 0xe9 arrives as (0xe9, 0x41, 1).
void emulator::on_port_write(std::function<void(u16, u32, u32)> handler) {
    add_hook(
        UC_HOOK_INSN, callback([](uc_engine*, u32 port, int size, u32 value, void* body) {
            call(body, port, value, size);
        }),
        0, everywhere,
        [handler = std::move(handler)](u32 port, u32 value, u32 size) {
            handler(port, value, size);
            return 0U;
        },
        UC_X86_INS_OUT);
}

void emulator::on_cpuid(std::function<void()> handler) {
    // A nonzero answer makes Unicorn leave out the CPUID itself, which would otherwise overwrite
    // the registers that the handler has set.
    constexpr u32 skip_the_instruction = 1;
    add_hook(
        UC_HOOK_INSN, callback([](uc_engine*, void* body) { return call(body); }), 0, everywhere,
        [handler = std::move(handler)](u32, u32, u32) {
            handler();
            return skip_the_instruction;
        },
        UC_X86_INS_CPUID);
}

void emulator::on_code(u32 start, u32 end, std::function<void(u32)> handler) {
    add_hook(UC_HOOK_CODE,
             callback([](uc_engine*, u64 address, u32, void* body) { call(body, address); }), start,
             end, [handler = std::move(handler)](u32 address, u32, u32) {
                 handler(address);
                 return 0U;
             });
}

// Serves reads and writes alike, so the kind of access and the value written are dropped; the
// handler learns only address and size.
void emulator::add_memory_hook(uc_hook_type type, u32 start, u32 end,
                               std::function<void(u32, u32)> handler) {
    add_hook(type, callback([](uc_engine*, uc_mem_type, u64 address, int size, i64, void* body) {
                 call(body, address, size);
             }),
             start, end, [handler = std::move(handler)](u32 address, u32 size, u32) {
                 handler(address, size);
                 return 0U;
             });
}

void emulator::on_memory_read(u32 start, u32 end, std::function<void(u32, u32)> handler) {
    add_memory_hook(UC_HOOK_MEM_READ, start, end, std::move(handler));
}

void emulator::on_memory_write(u32 start, u32 end, std::function<void(u32, u32)> handler) {
    add_memory_hook(UC_HOOK_MEM_WRITE, start, end, std::move(handler));
}

} // namespace orvex::rig
