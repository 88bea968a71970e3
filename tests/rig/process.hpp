// Other programs. None outlives its owner, and none is waited for without a limit.
#pragma once

#include <chrono>
#include <functional>

#include "tests/rig/scratch.hpp"

namespace orvex::rig {

using arguments = std::vector<std::string>;

arguments operator+(arguments a, const arguments& b);

// Generous, because the tests run side by side on machines that emulate every instruction.
constexpr std::chrono::seconds time_limit{120};

// Tests the condition until it holds; throws, naming what was awaited, if the time runs out.
void wait_until(const std::string& what, const std::function<bool()>& condition);

// Talks through its standard input and output; its standard error goes to a file.
class process {
public:
    explicit process(const arguments& command);
    process(const process&) = delete;
    process& operator=(const process&) = delete;
    ~process();

    void send(const std::string& text) const;

    // The next output; empty once the process has closed it.
    std::string receive() const;

    // The exit status, or 128 + the signal that ended it.
    int wait();

    std::string errors() const { return read_text(errors_); }

private:
    path errors_ = scratch_directory() / "errors";
    int channel_ = -1;
    int id_ = 0;
};

struct outcome {
    int status;
    std::string output;
    std::string errors;
};

outcome run(const arguments& command);

// Throws if the command fails. Returns its output.
std::string must_run(const arguments& command);

} // namespace orvex::rig
