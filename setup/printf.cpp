#include "setup/printf.hpp"

#include <algorithm>

#include "lib/number.hpp"
#include "lib/string.hpp"
#include "setup/console.hpp"

namespace orvex {
namespace {

enum format_flag : i32 {
    zero_pad = 0x01,
    signed_value = 0x02,
    plus_sign = 0x04,
    space_sign = 0x08,
    left_justify = 0x10,
    lower_case = 0x20, // the bit that makes a letter small; the digits have it anyway
    base_prefix = 0x40,
};

constexpr char format_digits[] = "0123456789ABCDEF";
constexpr i32 not_given = -1;

i32 flag_named(char c) {
    switch (c) {
    case '0':
        return zero_pad;
    case '+':
        return plus_sign;
    case ' ':
        return space_sign;
    case '-':
        return left_justify;
    case '#':
        return base_prefix;
    default:
        return 0;
    }
}

// Makes one text, and hands each character on as soon as it is known.
class formatter {
public:
    // A null buffer stands for the console.
    formatter(char* buffer, const char* format, va_list args) : buffer_(buffer), format_(format) {
        va_copy(args_, args);
    }
    ~formatter() { va_end(args_); }

    int run() {
        while (*format_ != '\0') {
            if (take('%')) {
                read_directive();
                convert();
            } else {
                put(*format_++);
            }
        }
        return count_;
    }

private:
    void put(char c) {
        nul_seen_ |= c == '\0';
        if (buffer_ != nullptr) {
            buffer_[count_] = c;
        } else if (!nul_seen_) {
            bios_console_put_char(c);
        }
        ++count_;
    }

    void repeat(char c, i32 times) {
        for (; times > 0; --times) {
            put(c);
        }
    }

    bool has(format_flag flag) const { return (flags_ & flag) != 0; }

    bool take(char c) { return take_prefix(format_, c); }

    i32 take_count() {
        return take('*') ? va_arg(args_, i32)
                         : static_cast<i32>(parse_u64_prefix(format_, &format_, 10));
    }

    // All that stands between the '%' and the conversion.
    void read_directive() {
        for (flags_ = 0; flag_named(*format_) != 0; ++format_) {
            flags_ |= flag_named(*format_);
        }

        width_ = not_given;
        if (is_decimal_digit(*format_) || *format_ == '*') {
            width_ = take_count();
            if (width_ < 0) {
                width_ = -width_;
                flags_ |= left_justify;
            }
        }

        precision_ = take('.') ? std::max(take_count(), 0) : not_given;

        half_word_ = take('h');
        if (!half_word_ && !take('l')) {
            take('L');
        }
    }

    void convert() {
        if (*format_ == '\0') {
            return put('%');
        }
        switch (const char conversion = *format_++) {
        case 'd':
        case 'i':
            flags_ |= signed_value;
            [[fallthrough]];
        case 'u':
            return format_number(next_integer(), 10);
        case 'o':
            return format_number(next_integer(), 8);
        case 'x':
            flags_ |= lower_case;
            [[fallthrough]];
        case 'X':
            return format_number(next_integer(), 16);
        case 'p':
            return format_pointer(va_arg(args_, const void*));
        case 'c': {
            const auto character = static_cast<char>(va_arg(args_, int));
            return format_text(&character, 1);
        }
        case 's': {
            const char* const text = va_arg(args_, const char*);
            return format_text(text, strnlen(text, precision_));
        }
        case 'n':
            *va_arg(args_, int*) = count_;
            return;
        default:
            put('%');
            [[fallthrough]];
        case '%':
            return put(conversion);
        }
    }

    u32 next_integer() {
        const u32 word = va_arg(args_, u32);
        if (!half_word_) {
            return word;
        }
        return has(signed_value) ? static_cast<std::int16_t>(word) : static_cast<u16>(word);
    }

    void format_text(const char* text, i32 length) {
        const i32 padding = width_ - length;
        repeat(' ', has(left_justify) ? 0 : padding);
        while (length-- != 0) {
            put(*text++);
        }
        repeat(' ', has(left_justify) ? padding : 0);
    }

    void format_pointer(const void* pointer) {
        if (width_ == not_given) {
            width_ = 2 * sizeof(u32);
            flags_ |= zero_pad;
        }
        format_number(address_of(pointer), 16);
    }

    // The sign, or else the mark of the base: only decimal numbers are ever signed.
    const char* prefix(bool negative, u32 base) const {
        if (negative) {
            return "-";
        }
        if (has(signed_value) && has(plus_sign)) {
            return "+";
        }
        if (has(signed_value) && has(space_sign)) {
            return " ";
        }
        if (has(base_prefix) && base == 16) {
            return has(lower_case) ? "0x" : "0X";
        }
        return has(base_prefix) && base == 8 ? "0" : "";
    }

    void format_number(u32 value, u32 base) {
        const bool negative = has(signed_value) && static_cast<i32>(value) < 0;
        const char* lead = prefix(negative, base);

        char digits[sizeof "37777777777"];
        i32 digit_count = 0;
        value = negative ? -value : value;
        do {
            digits[digit_count++] = format_digits[value % base] | (flags_ & lower_case);
            value /= base;
        } while (value != 0);

        const i32 length = std::max(precision_, digit_count);
        const i32 padding = width_ - length - static_cast<i32>(strlen(lead));
        const bool pad_before = !has(left_justify);

        repeat(' ', pad_before && !has(zero_pad) ? padding : 0);
        while (*lead != '\0') {
            put(*lead++);
        }
        repeat('0', pad_before && has(zero_pad) ? padding : 0);
        repeat('0', length - digit_count);
        while (digit_count != 0) {
            put(digits[--digit_count]);
        }
        repeat(' ', pad_before ? 0 : padding);
    }

    char* buffer_;
    const char* format_;
    va_list args_;
    i32 count_ = 0;
    bool nul_seen_ = false;

    // The directive in hand.
    bool half_word_ = false;
    i32 flags_ = 0;
    i32 width_ = 0;
    i32 precision_ = 0;
};

} // namespace

int vsprintf(char* buf, const char* format, va_list args) {
    const int length = formatter(buf, format, args).run();
    buf[length] = '\0';
    return length;
}

int sprintf(char* buf, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = orvex::vsprintf(buf, format, args);
    va_end(args);
    return length;
}

int printf(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = formatter(nullptr, format, args).run();
    va_end(args);
    return length;
}

} // namespace orvex
