// The stub's parsers and its log, on the host and under the sanitizers.
#include <gmock/gmock.h>

#include "tests/uefi/records.hpp"
#include "uefi/log.hpp"
#include "uefi/options/efifb_options.hpp"
#include "uefi/options/load_options.hpp"
#include "uefi/options/option_numbers.hpp"
#include "uefi/options/options.hpp"
#include "uefi/options/tokens.hpp"
#include "uefi/services/console.hpp"
#include "uefi/tpm/event_log_walk.hpp"

namespace orvex {

// One for each call of the firmware's OutputString.
static std::vector<std::u16string> writes;

void con_out_write_utf16(const char16_t* text) {
    writes.emplace_back(text);
}

namespace {

using namespace rig;
using namespace std::string_literals;
using testing::ElementsAre;
using testing::FieldsAre;
using testing::SizeIs;

// What was written since the last call.
std::u16string console() {
    std::u16string text;
    for (const std::u16string& piece : std::exchange(writes, {})) {
        text += piece;
    }
    return text;
}

class UefiParsers : public testing::Test {
protected:
    UefiParsers() { reset(); }

    static void reset() {
        writes.clear();
        stub_log_level = 7;
        mem_encrypt_choice = 0;
        initrd_disabled = no_chunked_reads = pci_dma_disable_requested = novamap_requested = false;
        quirk_warned_descriptor = quirk_warned_optional_data = false;
        efifb_request = {};
    }
};

TEST_F(UefiParsers, LogFiltersByLevel) {
    const std::tuple<i32, const char*, std::u16string> cases[] = {
        {7, "\0016%d\n", u"EFI stub: 5\r\n"},
        {7, "\0017x", u""},
        {10, "\0017x", u"EFI stub: x"},
        {4, "\0013x", u"EFI stub: x"},
        {4, "\0014x", u""},
        {4, "plain", u"plain"},
        {4, "\001cx", u"x"},
        {4, "\0019x", u"\0019x"},
        {4, "\001", u"\001"},
    };
    for (const auto& [level, format, shown] : cases) {
        stub_log_level = level;
        stub_log(format, 5);
        EXPECT_EQ(console(), shown) << format;
    }
}

TEST_F(UefiParsers, LongMessageIsCutAndWrittenInPieces) {
    stub_log("%255s", "");
    EXPECT_THAT(writes, ElementsAre(SizeIs(126), SizeIs(126), SizeIs(3)));
    writes.clear();
    stub_log("%256s", "");
    EXPECT_EQ(console(), std::u16string(255, ' ') + u"[Message truncated]\r\n");

    con_out_write_utf8((std::string(125, 'a') + "\xf0\x9f\x98\x80z").c_str());
    EXPECT_THAT(writes, ElementsAre(SizeIs(127), u"z"));
}

TEST_F(UefiParsers, MalformedUtf8ShowsByteByByte) {
    const std::pair<const char*, std::u16string> cases[] = {
        {"\xc3\xa9\xe2\x82\xac\xf4\x8f\xbf\xbf", u"\u00e9\u20ac\U0010ffff"},
        {"\xc0\x80\xe0\x9f\xbf", u"\xc0\x80\xe0\x9f\xbf"},
        {"\xed\xa0\x80", u"\xed\xa0\x80"},
        {"\xf4\x90\x80\x80", u"\xf4\x90\x80\x80"},
        {"\xe2\x82z\xf8\xc3", u"\xe2\x82z\xf8\xc3"},
    };
    for (const auto& [text, shown] : cases) {
        con_out_write_utf8(text);
        EXPECT_EQ(console(), shown);
    }
}

TEST_F(UefiParsers, TokenLosesItsOuterQuotes) {
    const std::array<std::string, 4> cases[] = {
        // text, parameter, value, rest
        {"a \t\xa0 b", "a", "(none)", "b"},
        {"a=b=c d", "a", "b=c", "d"},
        {"a=", "a", "", ""},
        {"=a=b", "=a", "b", ""},
        {R"("a=b c" d)", "a", "b c", "d"},
        {R"(a="b c" d)", "a", "b c", "d"},
        {R"(a="b c"d)", "a", R"(b c"d)", ""},
        {R"(a=b" "c" d)", "a", R"(b" "c" d)", ""},
        {R"(a=")", "a", "", ""},
        {R"(")", "", "(none)", ""},
    };
    for (auto [text, param, value, rest] : cases) {
        SCOPED_TRACE(text);
        const char* found_param = nullptr;
        const char* found_value = nullptr;
        EXPECT_EQ(split_next_param(text.data(), found_param, found_value), rest);
        EXPECT_EQ(found_param, param);
        EXPECT_EQ(found_value != nullptr ? found_value : "(none)", value);
    }
}

TEST_F(UefiParsers, OptionsActInTheirOrder) {
    // The log level, the encryption, and a letter for each flag that is set.
    const std::pair<std::string, std::string> cases[] = {
        {" nokaslr efi mem_encrypt video quietly", "7 0 "},
        {"efi=debug quiet=no noinitrd", "4 0 i"},
        {"quiet --=x efi=nochunk,novamap,debug", "10 0 cv"},
        {"quiet -- efi=debug", "4 0 "},
        {"efi=nochunk,novamap,disable_early_pci_dma efi=other", "7 0 vd"},
        {"efi=no_disable_early_pci_dma,disable_early_pci_dma", "7 0 "},
        {"mem_encrypt=off,on", "7 1 "},
        {"mem_encrypt=on mem_encrypt=,off mem_encrypt=only", "7 -1 "},
        {"video=vesafb:list video=efifb", "7 0 "},
        {"\"video=efifb:list\"", "7 0 g"},
    };
    for (const auto& [line, settings] : cases) {
        reset();
        apply_stub_options(std::string(line).data());
        EXPECT_EQ(std::to_string(stub_log_level) + " " + std::to_string(mem_encrypt_choice) + " " +
                      (initrd_disabled ? "i" : "") + (no_chunked_reads ? "c" : "") +
                      (novamap_requested ? "v" : "") + (pci_dma_disable_requested ? "d" : "") +
                      (efifb_request.request_kind != mode_request_kind::none ? "g" : ""),
                  settings)
            << line;
    }
    EXPECT_TRUE(reserved_flag_query());
}

TEST_F(UefiParsers, LastWholeEfifbElementWins) {
    using enum mode_request_kind;
    const std::pair<const char*, mode_request> cases[] = {
        {"mode=0x10", {mode_number, 16}},
        {"1024x0768", {resolution, 1024, 768, -1, 0}},
        {"auto,8x6-rgb", {resolution, 8, 6, 0, 0}},
        {"8x6-bgr,", {resolution, 8, 6, 1, 0}},
        {"8x6-280,mode=3x", {resolution, 8, 6, -1, 24}},
        {"list,auto", {largest}},
        {"foo,,list,autox", {list}},
        {"8x6-rgbx,8x6-,8x,x6,8X6,8x6-24-rgb,AUTO,mode=auto", {none}},
    };
    for (const auto& [text, wanted] : cases) {
        efifb_request = {};
        parse_efifb_options(text);
        EXPECT_THAT(efifb_request,
                    FieldsAre(wanted.request_kind, wanted.mode_or_width, wanted.request_height,
                              wanted.pixel_order, wanted.request_depth))
            << text;
    }
}

TEST_F(UefiParsers, IntegerListsAndSizes) {
    const std::tuple<const char*, std::vector<i32>, std::string> lists[] = {
        {"1,-2,0x10 x", {3, 1, -2, 16}, " x"},
        {"-1-1,7", {4, -1, 0, 1, 7}, ""},
        {"1-99", {4, 1, 2, 3, 4}, ""},
        {"1,2,3,4,5", {4, 1, 2, 3, 4}, "5"},
        {"2147483647-2147483647", {1, INT32_MAX}, ""},
        {"x", {0}, "x"},
    };
    for (auto [text, values, rest] : lists) {
        std::vector<i32> found(5);
        EXPECT_EQ(parse_int_list(text, found.size(), found.data()), rest) << text;
        values.resize(found.size());
        EXPECT_EQ(found, values) << text;
    }

    const std::tuple<const char*, u64, std::string> sizes[] = {
        {"12", 12, ""}, {"3kB", 3 << 10, "B"}, {"0x10M", 16 << 20, ""}, {"2E", 2ULL << 60, ""}};
    for (const auto& [text, size, rest] : sizes) {
        const char* end = nullptr;
        EXPECT_EQ(parse_size_with_suffix(text, &end), size);
        EXPECT_EQ(end, rest);
    }
}

bytes unwrapped(const bytes& buffer) {
    std::span<const u8> options = buffer;
    unwrap_load_option(options);
    return {options.begin(), options.end()};
}

TEST_F(UefiParsers, OnlyAnExactLoadOptionIsUnwrapped) {
    const bytes text = utf16(u"text");
    const bytes two_instances = packed(path_node(0x7f, 1), path_node(0xff, 0xff, {0}));
    EXPECT_EQ(unwrapped(load_option(text, 0x1f09, two_instances)), text);
    EXPECT_EQ(unwrapped(load_option({})), bytes());

    std::vector<bytes> others = {
        load_option(text, 0x2),
        load_option(text, 1, packed(end_of_path, end_of_path)),
        load_option(end_of_path, 1, path_node(1, 1)),
        load_option(text, 1, packed(bytes{1, 1, 0, 0}, end_of_path)),
    };
    for (bytes cut = load_option({}); !cut.empty();) {
        cut.pop_back();
        others.push_back(cut);
    }
    for (const bytes& buffer : others) {
        EXPECT_EQ(unwrapped(buffer), buffer);
    }
}

TEST_F(UefiParsers, LineIsSizedInUtf8AndCutAtUnquotedWhiteSpace) {
    const auto letters = [](u32 count) { return std::u16string(count, 'a'); };
    const std::tuple<std::u16string, u32, bool> cases[] = {
        {u"a\u00e9\u20ac\U0001f600", 10, false},
        {u"\xdc00\xd800z\xd800", 7, false},
        {u"\xd83d\xd800", 3, false},
        {u"ab\ncd", 2, false},
        {u"ab\0cd"s, 2, false},
        {u"a " + letters(2045), 2047, false},
        {u"a b\t" + letters(2044), 3, true},
        {letters(2047) + u" ", 2047, true},
        {u"a \"b c\"\u00a0" + letters(2036) + u"\u20ac", 1, true},
        {letters(3000), 0, true},
    };
    for (const auto& [text, length, is_cut] : cases) {
        EXPECT_EQ(command_line_length(packed(utf16(text), u8{'x'})), length);
        const std::string message = "EFI stub: ERROR: Command line is too long: truncated to " +
                                    std::to_string(length) + " bytes\r\n";
        EXPECT_EQ(console(), is_cut ? std::u16string(message.begin(), message.end()) : u"");
    }
}

TEST_F(UefiParsers, FileNamesAreFoundAnywhere) {
    const std::u16string longest(255, 'n');
    const std::pair<std::u16string, std::vector<std::u16string>> cases[] = {
        {u"initrd=\\/a/b initrd=c\ninitrd=d\0initrd="s, {u"a/b", u"c", u"d"}},
        {u"-- \"myinitrd=a\tb\" initrd= x", {u"a\tb\"", u""}},
        {u"initrd=" + longest + u"initrd=z", {longest, u"z"}},
        {u"initrd=//", {u""}},
        {u"initrd", {}},
    };
    for (const auto& [options, names] : cases) {
        const bytes buffer = packed(utf16(options), u8{'x'});
        std::span<const u8> text = buffer;
        std::vector<std::u16string> found;
        for (file_name name; take_file_name(text, u"initrd=", 14, name);) {
            found.emplace_back(name);
        }
        EXPECT_EQ(found, names);
    }
}

TEST_F(UefiParsers, AgileEventMustAgreeWithASoundHeader) {
    const bytes header = spec_id_event();
    const bytes event = agile_event(6, 20);
    EXPECT_EQ(tcg2_event_size(event, header), 92);
    EXPECT_EQ(tcg2_event_size(agile_event(6, 0), header), 72);
    EXPECT_EQ(tcg2_event_size(agile_event(0, 0), header), 0);
    EXPECT_EQ(tcg2_event_size(agile_event(6, 20, 0x0c), header), 0);
    EXPECT_EQ(tcg2_event_size(header, header), 0);

    // The PCR, the type, the digest's last byte, the signature's NUL and the algorithm count.
    for (const u32 offset : {0, 4, 27, 47, 56}) {
        bytes spoilt = header;
        ++spoilt[offset];
        EXPECT_EQ(event_log_size(packed(spoilt, event), 69, event_log_format::crypto_agile), 69);
    }
    for (u32 size = 0; size < 72; ++size) {
        EXPECT_EQ(tcg2_event_size(bytes(event.begin(), event.begin() + size), header), 0);
    }
}

TEST_F(UefiParsers, FinalEventsCountUpToTheFirstUnacceptableOne) {
    const bytes good = agile_event(6, 8);
    const std::pair<bytes, u32> cases[] = {
        {final_events(2, packed(good, good, good)), 160},
        {final_events(3, packed(good, agile_event(0, 0), good)), 80},
        {final_events(0x100000001, packed(good, good)), 80},
        {final_events(0x80000000, good), 0},
        {final_events(2, packed(good, std::span(good).first(79))), 80},
    };
    for (const auto& [table, size] : cases) {
        EXPECT_EQ(final_events_size(table, spec_id_event()), size);
    }
}

} // namespace
} // namespace orvex
