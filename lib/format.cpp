#include "lib/format.hpp"

#include <algorithm>

#include "lib/number.hpp"
#include "lib/string.hpp"
#include "lib/unaligned.hpp"
#include "lib/unicode.hpp"

namespace orvex {
namespace {

// Counts every byte of the text, and stores those that fit.
class text_buffer {
public:
    text_buffer(char* bytes, u32 size) : bytes_(bytes), size_(size) {}

    void put(char c) {
        if (count_ < size_) {
            bytes_[count_] = c;
        }
        ++count_;
    }

    void put(const char* text, u32 length) {
        while (length-- != 0) {
            put(*text++);
        }
    }

    // Puts as many fill characters as a text of `length` lacks to be `width` long.
    void pad(char fill, u32 length, u32 width) {
        for (; length < width; ++length) {
            put(fill);
        }
    }

    // A sequence that would be cut leaves a NUL in its place.
    void put_utf8(char32_t c) {
        u32 trailing = unicode::utf8_length(c) - 1;
        if (trailing == 0) {
            put(static_cast<char>(c));
        } else if (count_ + trailing + 1 >= size_) {
            put('\0');
            count_ += trailing;
        } else {
            // The first byte starts with one 1 bit for each byte of the sequence.
            put(static_cast<char>(0xff80 >> trailing | c >> trailing * unicode::continuation_bits));
            while (trailing-- != 0) {
                const u32 bits = c >> trailing * unicode::continuation_bits;
                put(unicode::continuation_mark | (bits & unicode::continuation_mask));
            }
        }
    }

    int finish() {
        if (size_ != 0) {
            bytes_[std::min(count_, size_ - 1)] = '\0';
        }
        return static_cast<int>(count_);
    }

private:
    char* bytes_;
    u32 size_;
    u32 count_ = 0;
};

// Wrapped, because a bare va_list cannot be passed by reference on every platform.
struct argument_list {
    va_list list;

    template <class T>
    T next() {
        return va_arg(list, T);
    }
};

enum class length_modifier { none, hh, h, l, ll };

constexpr u32 no_precision = UINT32_MAX;

struct directive {
    bool left_justify = false;
    bool plus_sign = false;
    bool blank_sign = false;
    bool alternate_form = false;
    bool zero_fill = false;
    u32 width = 0;
    u32 precision = no_precision;
    length_modifier length = length_modifier::none;
    char conversion = '\0';
};

i32 read_format_number(const char*& format, argument_list& args) {
    if (take_prefix(format, '*')) {
        return args.next<i32>();
    }
    return static_cast<i32>(parse_u64_prefix(format, &format, 10));
}

void read_flags(const char*& format, directive& d) {
    for (;;) {
        if (take_prefix(format, '-')) {
            d.left_justify = true;
        } else if (take_prefix(format, '+')) {
            d.plus_sign = true;
        } else if (take_prefix(format, ' ')) {
            d.blank_sign = true;
        } else if (take_prefix(format, '#')) {
            d.alternate_form = true;
        } else if (take_prefix(format, '0')) {
            d.zero_fill = true;
        } else {
            return;
        }
    }
}

// Leaves the format at the conversion character.
directive read_directive(const char*& format, argument_list& args) {
    directive d;
    read_flags(format, d);

    const i32 width = read_format_number(format, args);
    d.width = width < 0 ? -static_cast<u32>(width) : width;
    d.left_justify |= width < 0;

    if (take_prefix(format, '.')) {
        const i32 precision = read_format_number(format, args);
        d.precision = precision < 0 ? no_precision : precision;
    }
    if (d.left_justify || d.precision != no_precision) {
        d.zero_fill = false;
    }

    if (take_prefix(format, 'h')) {
        d.length = take_prefix(format, 'h') ? length_modifier::hh : length_modifier::h;
    } else if (take_prefix(format, 'l')) {
        d.length = take_prefix(format, 'l') ? length_modifier::ll : length_modifier::l;
    }
    d.conversion = *format;
    return d;
}

// Surrounds a text of `length` bytes, which put_text produces, with the blanks of its field.
void put_field(text_buffer& out, const directive& d, u32 length, auto put_text) {
    out.pad(' ', length, d.left_justify ? 0 : d.width);
    put_text();
    out.pad(' ', length, d.left_justify ? d.width : 0);
}

void put_bytes(text_buffer& out, const directive& d, const char* text, u32 length) {
    put_field(out, d, length, [&] { out.put(text, length); });
}

// Takes the next character if its UTF-8 form fits in `room` bytes, else returns 0. The text need
// not be terminated, so no unit is read that could not be used; nor need it be aligned.
char32_t take_character(const char16_t*& text, u32 room) {
    if (room == 0) {
        return 0;
    }
    const auto unit = load<char16_t>(text++);
    if (unicode::is_high_surrogate(unit)) {
        if (room < unicode::utf8_length(unicode::first_paired)) {
            return 0;
        }
        if (unicode::is_low_surrogate(load<char16_t>(text))) {
            return unicode::join_surrogates(unit, load<char16_t>(text++));
        }
    }
    if (unicode::utf8_length(unit) > room) {
        return 0;
    }
    return unicode::is_surrogate(unit) ? unicode::replacement_character : unit;
}

// Converts as much of the text as gives at most `limit` bytes.
void convert_utf16(text_buffer& out, const char16_t* text, u32 limit) {
    while (const char32_t c = take_character(text, limit)) {
        out.put_utf8(c);
        limit -= unicode::utf8_length(c);
    }
}

void put_utf16(text_buffer& out, const directive& d, const char16_t* text, u32 limit) {
    text_buffer measure(nullptr, 0);
    convert_utf16(measure, text, limit);
    put_field(out, d, measure.finish(), [&] { convert_utf16(out, text, limit); });
}

void put_character(text_buffer& out, const directive& d, int argument) {
    if (d.length == length_modifier::l) {
        const char16_t text[] = {static_cast<char16_t>(argument), 0};
        put_utf16(out, d, text, no_precision);
    } else {
        const auto byte = static_cast<char>(argument);
        put_bytes(out, d, &byte, 1);
    }
}

void put_string(text_buffer& out, const directive& d, const void* argument) {
    if (argument == nullptr) {
        const char* const text = "(null)";
        const u32 length = strlen(text);
        put_bytes(out, d, text, d.precision >= length ? length : 0);
    } else if (d.length == length_modifier::l) {
        put_utf16(out, d, static_cast<const char16_t*>(argument), d.precision);
    } else {
        const auto* text = static_cast<const char*>(argument);
        put_bytes(out, d, text, strnlen(text, d.precision));
    }
}

// The digit writers fill an area from its end and return the first digit. 0 has no digits.

void emit_four_digits(char* end, u32 value) {
    for (int i = 0; i < 4; ++i, value /= 10) {
        *--end = static_cast<char>('0' + value % 10);
    }
}

u32 emit_base10000_group(char* end, u32 value) {
    emit_four_digits(end, value % 10000);
    return value / 10000;
}

// The boot code has no 64-bit division. So each 16-bit piece is multiplied by its weight, written
// in base 10000: 2^16 = 6'5536, 2^32 = 42'9496'7296, 2^48 = 281'4749'7671'0656.
char* emit_decimal(char* end, u64 value) {
    const u32 a0 = static_cast<u16>(value);
    const u32 a1 = static_cast<u16>(value >> 16);
    const u32 a2 = static_cast<u16>(value >> 32);
    const u32 a3 = static_cast<u16>(value >> 48);

    u32 carry = emit_base10000_group(end, a0 + 5536 * a1 + 7296 * a2 + 656 * a3);
    carry = emit_base10000_group(end - 4, carry + 6 * a1 + 9496 * a2 + 7671 * a3);
    carry = emit_base10000_group(end - 8, carry + 42 * a2 + 4749 * a3);
    carry = emit_base10000_group(end - 12, carry + 281 * a3);
    emit_four_digits(end - 16, carry);

    char* first = end - 20;
    while (first != end && *first == '0') {
        ++first;
    }
    return first;
}

char* emit_digits(char* end, u64 value, char conversion) {
    if (conversion == 'd' || conversion == 'i' || conversion == 'u') {
        return emit_decimal(end, value);
    }
    const u32 bits = conversion == 'o' ? 3 : 4;
    const char case_bit = conversion == 'X' ? 0 : lower_case_bit;
    for (; value != 0; value >>= bits) {
        *--end = "0123456789ABCDEF"[value & ((1U << bits) - 1)] | case_bit;
    }
    return end;
}

void put_integer(text_buffer& out, const directive& d, u64 magnitude, const char* sign = "") {
    char area[24];
    char* const end = area + sizeof area;
    const char* const digits = emit_digits(end, magnitude, d.conversion);
    const u32 digit_count = end - digits;

    const u32 default_precision = d.conversion == 'p' ? 8 : 1;
    u32 precision =
        std::max(d.precision == no_precision ? default_precision : d.precision, digit_count);

    const char* prefix = sign;
    if (d.alternate_form) {
        if (d.conversion == 'o' && precision == digit_count) {
            ++precision;
        } else if ((d.conversion == 'x' || d.conversion == 'p') && precision != 0) {
            prefix = "0x";
        } else if (d.conversion == 'X' && precision != 0) {
            prefix = "0X";
        }
    }
    const u32 prefix_length = strlen(prefix);
    if (d.zero_fill && d.width > prefix_length + precision) {
        precision = d.width - prefix_length;
    }

    put_field(out, d, prefix_length + precision, [&] {
        out.put(prefix, prefix_length);
        out.pad('0', digit_count, precision);
        out.put(digits, digit_count);
    });
}

u64 next_unsigned(argument_list& args, length_modifier length) {
    if (length == length_modifier::ll) {
        return args.next<u64>();
    }
    const auto slot = args.next<u32>();
    if (length == length_modifier::hh) {
        return static_cast<u8>(slot);
    }
    return length == length_modifier::h ? static_cast<u16>(slot) : slot;
}

i64 next_signed(argument_list& args, length_modifier length) {
    if (length == length_modifier::ll) {
        return args.next<i64>();
    }
    const auto slot = args.next<i32>();
    if (length == length_modifier::hh) {
        return static_cast<std::int8_t>(slot);
    }
    return length == length_modifier::h ? static_cast<std::int16_t>(slot) : slot;
}

void put_signed(text_buffer& out, const directive& d, i64 value) {
    if (value < 0) {
        put_integer(out, d, -static_cast<u64>(value), "-");
    } else if (d.plus_sign) {
        put_integer(out, d, value, "+");
    } else {
        put_integer(out, d, value, d.blank_sign ? " " : "");
    }
}

// False if the conversion is unknown.
bool put_directive(text_buffer& out, const directive& d, argument_list& args) {
    switch (d.conversion) {
    case 'c':
        put_character(out, d, args.next<int>());
        return true;
    case 's':
        put_string(out, d, args.next<const void*>());
        return true;
    case 'd':
    case 'i':
        put_signed(out, d, next_signed(args, d.length));
        return true;
    case 'u':
    case 'o':
    case 'x':
    case 'X':
        put_integer(out, d, next_unsigned(args, d.length));
        return true;
    case 'p':
        put_integer(out, d, address_of(args.next<const void*>()));
        return true;
    default:
        return false;
    }
}

} // namespace

int vsnprintf(char* buf, u32 size, const char* format, va_list args) {
    text_buffer out(buf, size);
    argument_list arguments;
    va_copy(arguments.list, args);
    for (; *format != '\0'; ++format) {
        if (!take_prefix(format, '%') || *format == '%') {
            out.put(*format);
        } else if (!put_directive(out, read_directive(format, arguments), arguments)) {
            break;
        }
    }
    va_end(arguments.list);
    return out.finish();
}

int snprintf(char* buf, u32 size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int length = vsnprintf(buf, size, format, args);
    va_end(args);
    return length;
}

} // namespace orvex
