#include "mkimage/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "mkimage/refusal.hpp"

namespace orvex {
namespace {

constexpr const char* reading = "cannot read";
constexpr const char* writing = "cannot write";

template <class Result>
Result checked(Result result, const char* action) {
    if (result < 0) {
        throw std::system_error(errno, std::generic_category(), action);
    }
    return result;
}

class descriptor {
public:
    explicit descriptor(int number) : number_(number) {}
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    ~descriptor() { close(number_); }

    operator int() const { return number_; }

private:
    int number_;
};

void write_all(int file, std::span<const u8> bytes) {
    while (!bytes.empty()) {
        bytes = bytes.subspan(checked(write(file, bytes.data(), bytes.size()), writing));
    }
}

mode_t mode_of_new_files() {
    const mode_t mask = umask(0);
    umask(mask);
    return DEFFILEMODE & ~mask;
}

void replace(const std::filesystem::path& path, std::span<const u8> bytes, mode_t mode) {
    std::string temporary = path.parent_path() / ".orvex-XXXXXX";
    const descriptor file(checked(mkstemp(temporary.data()), writing));
    try {
        write_all(file, bytes);
        fchmod(file, mode); // a FAT volume has no modes to set, which is no reason to fail
        checked(fsync(file), writing);
        checked(rename(temporary.c_str(), path.c_str()), writing);
    } catch (...) {
        unlink(temporary.c_str());
        throw;
    }
}

// Where a file is to be made for this path, at which there is none: behind any dangling links.
std::filesystem::path place_for_new_file(std::filesystem::path path) {
    while (is_symlink(path)) {
        path = path.parent_path() / read_symlink(path);
    }
    return path;
}

} // namespace

bool is_standard_output(const std::filesystem::path& path) {
    struct stat named {};
    struct stat output {};
    return stat(path.c_str(), &named) == 0 && fstat(STDOUT_FILENO, &output) == 0 &&
           named.st_dev == output.st_dev && named.st_ino == output.st_ino;
}

std::vector<u8> read_file(const std::filesystem::path& path) {
    // Without O_NONBLOCK, opening a pipe that nobody writes to would never return.
    const descriptor file(checked(open(path.c_str(), O_RDONLY | O_NONBLOCK), reading));
    struct stat status {};
    checked(fstat(file, &status), reading);
    if (!S_ISREG(status.st_mode)) {
        throw refusal("not a regular file");
    }
    std::vector<u8> bytes(status.st_size);
    std::size_t size = 0;
    while (const auto n = checked(read(file, bytes.data() + size, bytes.size() - size), reading)) {
        size += n;
    }
    bytes.resize(size);
    return bytes;
}

void write_file(const std::filesystem::path& path, std::span<const u8> bytes) {
    if (is_standard_output(path)) {
        write_all(STDOUT_FILENO, bytes);
        return;
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        if (errno != ENOENT) {
            throw std::system_error(errno, std::generic_category(), writing);
        }
        replace(place_for_new_file(path), bytes, mode_of_new_files());
    } else if (S_ISREG(status.st_mode)) {
        replace(canonical(path), bytes, status.st_mode & ACCESSPERMS); // a link stays a link
    } else {
        // A device or a pipe is written to, never replaced.
        write_all(descriptor(checked(open(path.c_str(), O_WRONLY), writing)), bytes);
    }
}

} // namespace orvex
