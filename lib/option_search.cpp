#include "lib/option_search.hpp"

#include "lib/align.hpp"

namespace orvex {
namespace {

// A cursor that moves forwards over the line and reads each byte once.
class command_line_window {
public:
    command_line_window(u32 line_address, window_reader read)
        : read_(read), base_(align_down(line_address, paragraph)), offset_(line_address - base_) {
        fetch();
    }

    char current() const { return current_; }
    u32 address() const { return base_ + offset_; }
    bool exhausted() const { return offset_ == window_size; }
    bool in_word() const { return static_cast<u8>(current_) > ' '; }

    void advance() {
        ++offset_;
        fetch();
    }

    // Moves to the first byte of a word; false at the end of the line.
    bool skip_blanks() {
        while (current_ != '\0' && !in_word()) {
            advance();
        }
        return in_word();
    }

    void skip_word() {
        while (in_word()) {
            advance();
        }
    }

    // Moves over as much of `text` as the word has here; true if that was all of it.
    bool take(const char* text) {
        for (; in_word() && current_ == *text; ++text) {
            advance();
        }
        return *text == '\0';
    }

private:
    static constexpr u32 paragraph = 16;
    static constexpr u32 window_size = 0x10000;

    void fetch() { current_ = exhausted() ? '\0' : read_(base_, offset_); }

    window_reader read_;
    u32 base_;
    u32 offset_;
    char current_ = '\0';
};

} // namespace

i32 option_word_lookup(u32 line_address, const char* word, window_reader read) {
    if (line_address == 0) {
        return -1;
    }
    for (command_line_window line(line_address, read); line.skip_blanks(); line.skip_word()) {
        const u32 word_address = line.address();
        // A word that touches the window's end may go on outside it, so it does not count.
        if (line.take(word) && !line.in_word() && !line.exhausted()) {
            return static_cast<i32>(word_address - line_address + 1);
        }
    }
    return 0;
}

i32 option_value_lookup(u32 line_address, const char* key, char* buf, u32 size,
                        window_reader read) {
    if (line_address == 0) {
        return -1;
    }
    i32 length = -1;
    u32 stored = 0;
    for (command_line_window line(line_address, read); line.skip_blanks(); line.skip_word()) {
        if (!line.take(key) || line.current() != '=') {
            continue;
        }
        length = 0;
        stored = 0;
        for (line.advance(); line.in_word(); line.advance()) {
            if (stored + 1 < size) {
                buf[stored++] = line.current();
            }
            ++length;
        }
    }
    if (size != 0) {
        buf[stored] = '\0';
    }
    return length;
}

} // namespace orvex
