// A PC in QEMU, watched through its monitor and its first serial port.
#pragma once

#include "tests/rig/machine.hpp"

namespace orvex::rig {

class qemu : public machine {
public:
    // Starts a machine with 256 MiB and no devices but a serial port, changed by the options.
    explicit qemu(const arguments& options);

    // Waits for a HLT with interrupts off: the entry of a test kernel, or a fatal error.
    void wait_for_halt();

    void wait_for_serial(const std::string& text);

    // All that was sent so far.
    std::string serial() const { return read_text(serial_); }

    // Runs a command of the human monitor, and returns its answer.
    std::string monitor(const std::string& command);

    // The width and height of what the display adapter shows.
    std::array<u32, 2> picture_size();

    cpu_registers registers() override;
    bytes read(u32 address, u32 size) override;

private:
    std::string read_to_prompt();
    void await(const std::string& what, const std::function<bool()>& condition);

    path directory_ = scratch_directory();
    path serial_ = directory_ / "serial";
    process process_;
};

} // namespace orvex::rig
