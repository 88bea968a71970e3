#include "mkimage/version_text.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <iomanip>

#include "header/image_file.hpp"
#include "mkimage/refusal.hpp"

namespace orvex {
namespace {

std::tm build_time() {
    std::time_t seconds = std::time(nullptr);
    bool is_number = true;
    if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != '\0') {
        const char* const end = epoch + std::strlen(epoch);
        const auto parsed = std::from_chars(epoch, end, seconds);
        is_number = parsed.ec == std::errc{} && parsed.ptr == end;
    }
    std::tm time{};
    if (!is_number || seconds < 0 || gmtime_r(&seconds, &time) == nullptr) {
        throw refusal("SOURCE_DATE_EPOCH is not a number of seconds since 1970");
    }
    return time;
}

} // namespace

std::string make_version_text(const std::string& release) {
    const auto printable = [](char c) { return c >= ' ' && c <= '~'; };
    if (release.size() > version_text_length || !std::ranges::all_of(release, printable)) {
        throw refusal("--release takes at most " + std::to_string(version_text_length) +
                      " printable ASCII characters");
    }
    const std::tm time = build_time();
    std::ostringstream line;
    line << release << " (" << tool_version << ") " << std::put_time(&time, "%F %T UTC");

    std::string text = line.str();
    text.resize(version_text_length, ' ');
    return text;
}

} // namespace orvex
