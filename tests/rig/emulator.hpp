// A bare x86 processor and its memory in Unicorn. The test plays everything else.
#pragma once

#include <list>
#include <unicorn/unicorn.h>

#include "tests/rig/machine.hpp"

namespace orvex::rig {

class emulator : public machine {
public:
    // UC_MODE_16 is real mode, UC_MODE_32 flat protected mode. Memory starts at 0, and is zeroed.
    emulator(uc_mode mode, u32 memory_size);
    emulator(const emulator&) = delete;
    emulator& operator=(const emulator&) = delete;
    ~emulator() override;

    cpu_registers registers() override;
    u32 get(uc_x86_reg reg) const;
    void set(uc_x86_reg reg, u32 value);

    bytes read(u32 address, u32 size) override;
    void write(u32 address, std::span<const u8> contents);
    void write_string(u32 address, const std::string& text);

    template <class T>
    void write_as(u32 address, const T& value) {
        write(address, {reinterpret_cast<const u8*>(&value), sizeof value});
    }

    // Runs from a linear address until a HLT or a stop(). Throws on a fault, when the time runs
    // out, and whatever a hook has thrown.
    void run(u32 start);
    void stop();

    void on_interrupt(std::function<void(u32 vector)> handler);
    void on_port_read(std::function<u32(u16 port)> handler);
    void on_port_write(std::function<void(u16 port, u32 value, u32 size)> handler);

    // The handler sets the registers in place of the instruction.
    void on_cpuid(std::function<void()> handler);

    // Before each instruction, and each access, that starts in [start, end).
    void on_code(u32 start, u32 end, std::function<void(u32 address)> handler);
    void on_memory_read(u32 start, u32 end, std::function<void(u32 address, u32 size)> handler);
    void on_memory_write(u32 start, u32 end, std::function<void(u32 address, u32 size)> handler);

    uc_engine* engine() const { return engine_; }

private:
    // Unicorn's callbacks differ in their arguments, but none has more than three of use.
    using hook = std::function<u32(u32, u32, u32)>;

    void add_hook(uc_hook_type type, void* callback, u32 start, u32 end, hook body,
                  int instruction = 0);
    void add_memory_hook(uc_hook_type type, u32 start, u32 end,
                         std::function<void(u32, u32)> handler);
    static u32 call(void* body, u32 a = 0, u32 b = 0, u32 c = 0);

    uc_engine* engine_ = nullptr;
    std::list<hook> hooks_;
    std::exception_ptr thrown_;
};

} // namespace orvex::rig
