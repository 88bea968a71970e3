/*
 * Starts child programs with one socket pair as both their input and output, and a file for their
 * errors. run() gathers output until the child closes its end and only then waits for the status;
 * must_run() turns a nonzero status into an exception.
 */
#include "tests/rig/process.hpp"

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>

namespace orvex::rig {

arguments operator+(arguments a, const arguments& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

void wait_until(const std::string& what, const std::function<bool()>& condition) {
    using namespace std::chrono;
    const auto deadline = steady_clock::now() + time_limit;
    // The pauses grow from 1 ms by doubling and stay at 32 ms. The condition is tested before the
    // clock, so one that comes true late still counts.
    for (auto pause = 1ms; !condition(); pause = std::min(2 * pause, 32ms)) {
        if (steady_clock::now() > deadline) {
            throw std::runtime_error("gave up waiting for " + what);
        }
        std::this_thread::sleep_for(pause);
    }
}

process::process(const arguments& command) {
    std::vector<char*> argv;
    for (const std::string& word : command) {
        argv.push_back(const_cast<char*>(word.c_str()));
    }
    argv.push_back(nullptr);

    int ends[2];
    // Close-on-exec keeps both ends out of this child's program and of later ones. The copies that
    // dup2 makes lack the flag, so they survive as standard input and output.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0 || (id_ = fork()) < 0) {
        throw std::runtime_error("cannot start " + command.front());
    }
    if (id_ == 0) {
        // Covers a test process that dies without running the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        dup2(ends[1], STDIN_FILENO);
        dup2(ends[1], STDOUT_FILENO);
        dup2(open(errors_.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600), STDERR_FILENO);
        execvp(argv[0], argv.data());
        // Reached only if execvp fails; the message lands in the errors file. _exit skips the exit
        // handlers copied from the parent, which would delete the scratch directories still in
        // use.
        perror(argv[0]);
        _exit(127);
    }
    // If the parent kept this end open, receive() would never see the end of the output.
    close(ends[1]);
    channel_ = ends[0];
}

process::~process() {
    // After wait() the id is 0: the child has been reaped, and its number may by then belong to
    // another process.
    if (id_ != 0) {
        kill(id_, SIGKILL);
        waitpid(id_, nullptr, 0);
    }
    close(channel_);
}

void process::send(const std::string& text) const {
    ::send(channel_, text.data(), text.size(), MSG_NOSIGNAL);
}

std::string process::receive() const {
    pollfd readable{channel_, POLLIN, 0};
    // The limit starts afresh with each call, so it bounds the silence between outputs, not the
    // whole run.
    if (poll(&readable, 1, std::chrono::milliseconds(time_limit).count()) != 1) {
        throw std::runtime_error("gave up waiting for a program's output");
    }
    char buffer[0x4000];
    return {buffer, buffer + std::max<ssize_t>(read(channel_, buffer, sizeof buffer), 0)};
}

int process::wait() {
    int status = 0;
    wait_until("a program to end", [&] { return waitpid(id_, &status, WNOHANG) == id_; });
    id_ = 0;
    // A child killed by signal 11 gives 139.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

outcome run(const arguments& command) {
    process child(command);
    std::string output;
    // Output is drained before waiting, because a child that fills the socket would block and
    // never end.
    for (std::string piece; !(piece = child.receive()).empty();) {
        output += piece;
    }
    const int status = child.wait();
    return {status, output, child.errors()};
}

std::string must_run(const arguments& command) {
    const outcome result = run(command);
    if (result.status != 0) {
        throw std::runtime_error(command.front() + " failed: " + result.errors + result.output);
    }
    return result.output;
}

} // namespace orvex::rig
