/*
 * Runs QEMU as a child whose standard input and output are its human monitor, while the guest's
 * serial port is written to a file. Each command is sent as one line and answered up to the next
 * prompt, so the constructor first reads the greeting to keep the two in step. Memory and the
 * screen come back through files in directory_.
 */
#include "tests/rig/qemu.hpp"

#include "mkimage/files.hpp"

namespace orvex::rig {
namespace {

// The hexadecimal number that follows a label in the answer to "info registers".
u32 field(const std::string& dump, const std::string& label) {
    const auto at = dump.find(label);
    if (at == std::string::npos) {
        throw std::runtime_error("no " + label + " in: " + dump);
    }
    // The conversion skips leading blanks and stops at the first character that is no hexadecimal
    // digit. After "GDT=" it thus takes the base and leaves the limit, and after "CS =" just the
    // selector.
    return std::stoul(dump.substr(at + label.size()), nullptr, 16);
}

} // namespace

// serial_ is declared before process_, so it is already set when the command line is built. With
// -no-reboot a triple fault ends QEMU instead of restarting the guest, and the next read from the
// monitor throws.
qemu::qemu(const arguments& options)
    : process_(arguments{"qemu-system-i386", "-m", "256", "-nodefaults", "-display", "none",
                         "-no-reboot", "-monitor", "stdio", "-serial", "file:" + serial_.string()} +
               options) {
    read_to_prompt();
}

std::string qemu::read_to_prompt() {
    const std::string prompt = "(qemu) ";
    std::string text;
    // A prompt may arrive split over two pieces, so the whole text so far is tested rather than
    // the last piece.
    while (!text.ends_with(prompt)) {
        const std::string piece = process_.receive();
        if (piece.empty()) {
            throw std::runtime_error("QEMU has ended. " + process_.errors());
        }
        text += piece;
    }
    return text.substr(0, text.size() - prompt.size());
}

std::string qemu::monitor(const std::string& command) {
    process_.send(command + "\n");
    const std::string echo_and_answer = read_to_prompt();
    // The monitor echoes the command, so the answer starts after the first line break.
    return echo_and_answer.substr(echo_and_answer.find('\n') + 1);
}

void qemu::await(const std::string& what, const std::function<bool()>& condition) {
    try {
        wait_until(what, condition);
    } catch (const std::runtime_error& error) {
        // Also catches what the condition itself throws, such as the end of QEMU, so the guest's
        // last words are shown in that case too.
        throw std::runtime_error(error.what() + ("\nThe serial port shows:\n" + serial()));
    }
}

void qemu::wait_for_halt() {
    await("the machine to halt", [&] {
        const std::string dump = monitor("info registers");
        // With interrupts on, a HLT is only a pause until the next one. EFL=00000202 has bit 9 set
        // and keeps the wait going; EFL=00000046 ends it.
        return field(dump, "HLT=") != 0 && (field(dump, "EFL=") & interrupt_flag) == 0;
    });
}

void qemu::wait_for_serial(const std::string& text) {
    await("\"" + text + "\"", [&] {
        if (serial().find(text) != std::string::npos) {
            return true;
        }
        monitor("info status"); // throws if the machine has reset itself
        return false;
    });
}

std::array<u32, 2> qemu::picture_size() {
    const path file = directory_ / "screen.ppm";
    monitor("screendump " + file.string());
    std::istringstream picture(read_text(file));
    std::string magic;
    std::array<u32, 2> size{};
    // A PPM file begins with its type, width and height, such as "P6 720 400". If nothing can be
    // read, both numbers stay 0.
    picture >> magic >> size[0] >> size[1];
    return size;
}

cpu_registers qemu::registers() {
    const std::string dump = monitor("info registers");
    const auto get = [&](const char* label) { return field(dump, label); };
    return {get("EAX="), get("EBX="), get("ECX="), get("EDX="), get("ESI="), get("EDI="),
            get("EBP="), get("ESP="), get("EIP="), get("EFL="), get("CS ="), get("DS ="),
            get("ES ="), get("FS ="), get("GS ="), get("SS ="), get("CR0="), get("GDT=")};
}

bytes qemu::read(u32 address, u32 size) {
    const path dump = directory_ / "memory";
    // pmemsave takes physical addresses, so the guest's paging makes no difference. The dump can
    // be read once the prompt is back.
    monitor("pmemsave " + std::to_string(address) + " " + std::to_string(size) + " \"" +
            dump.string() + "\"");
    return read_file(dump);
}

} // namespace orvex::rig
