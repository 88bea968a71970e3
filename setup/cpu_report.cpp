#include "setup/cpu_report.hpp"

#include "setup/console.hpp"
#include "setup/cpu_probe.hpp"
#include "setup/printf.hpp"

namespace orvex {
namespace {

struct feature_name {
    u8 word;
    u8 bit;
    const char* name;
};

constexpr feature_name feature_name_table[] = {
    {feature_word::basic_edx, feature_bit::fpu, "fpu"},
    {feature_word::basic_edx, feature_bit::cx8, "cx8"},
    {feature_word::basic_edx, feature_bit::cmov, "cmov"},
};

char cpu_name_buffer[32];

// Valid until the next call.
const char* cpu_level_name(i32 level) {
    if (level == long_mode_level) {
        return "x86-64";
    }
    constexpr i32 later_i686_family = 15;
    sprintf(cpu_name_buffer, "i%d86", level == later_i686_family ? 6 : level);
    return cpu_name_buffer;
}

void print_feature(u32 word, u32 bit) {
    for (const feature_name& feature : feature_name_table) {
        if (feature.word == word && feature.bit == bit) {
            printf("%s ", feature.name);
            return;
        }
    }
    printf("%d:%d ", word, bit);
}

void print_missing_features(const u32* missing) {
    bios_console_write("This kernel requires the following features not present on the CPU:\n");
    for (u32 word = 0; word < feature_word::count; ++word) {
        for (u32 bit = 0; bit < 32; ++bit) {
            if ((missing[word] >> bit & 1) != 0) {
                print_feature(word, bit);
            }
        }
    }
    bios_console_put_char('\n');
}

} // namespace

i32 cpu_requirements_report() {
    i32 level;
    i32 required_level;
    const u32* missing;
    cpu_probe_and_fixup(&level, &required_level, &missing);

    if (level < required_level) {
        printf("This kernel requires an %s CPU, ", cpu_level_name(required_level));
        printf("but only detected an %s CPU.\n", cpu_level_name(level));
        return -1;
    }
    if (missing != nullptr) {
        print_missing_features(missing);
        return -1;
    }
    return 0;
}

} // namespace orvex
