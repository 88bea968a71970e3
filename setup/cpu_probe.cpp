#include "setup/cpu_probe.hpp"

#include "lib/memory.hpp"
#include "setup/command_line.hpp"
#include "setup/console.hpp"

namespace orvex {
namespace {

constexpr u32 pae_feature = 1U << feature_bit::pae;
constexpr u32 cx8_feature = 1U << feature_bit::cx8;
constexpr u32 cmov_feature = 1U << feature_bit::cmov;
constexpr u32 sse_features = 1U << feature_bit::sse | 1U << feature_bit::sse2;
constexpr u32 long_mode_feature = 1U << 29; // in the word extended_edx

constexpr u32 eflags_alignment_check = 1U << 18; // came with the 486

constexpr i32 required_cpu_level = 6;
constexpr u32 required_feature_words[feature_word::count] = {fpu_feature | cx8_feature |
                                                             cmov_feature};

u32 missing_feature_words[feature_word::count];

u32& basic_features() {
    return cpu_state.feature_words[feature_word::basic_edx];
}

// Bit i of the result is set if word i lacks something.
u32 missing_feature_scan() {
    u32 incomplete_words = 0;
    for (u32 i = 0; i < feature_word::count; ++i) {
        missing_feature_words[i] = required_feature_words[i] & ~cpu_state.feature_words[i];
        if (missing_feature_words[i] != 0) {
            incomplete_words |= 1U << i;
        }
    }
    return incomplete_words;
}

bool vendor_matches(const char (&name)[sizeof cpu_vendor_id + 1]) {
    return !bytes_differ(cpu_vendor_id, name, sizeof cpu_vendor_id);
}

bool vendor_matches_intel() {
    return vendor_matches("GenuineIntel");
}

struct msr_value {
    u32 low;
    u32 high;
};

msr_value read_msr(u32 number) {
    msr_value value;
    asm volatile("rdmsr" : "=a"(value.low), "=d"(value.high) : "c"(number));
    return value;
}

void write_msr(u32 number, msr_value value) {
    asm volatile("wrmsr" : : "a"(value.low), "d"(value.high), "c"(number));
}

void enable_amd_sse() {
    constexpr u32 hardware_configuration = 0xc0010015;
    constexpr u32 sse_disabled = 1U << 15;
    const msr_value old = read_msr(hardware_configuration);
    write_msr(hardware_configuration, {old.low & ~sse_disabled, old.high});
    basic_features() = cpuid(cpuid_leaf::basic_features).edx;
}

void enable_centaur_cx8() {
    constexpr u32 feature_control = 0x1107;
    constexpr u32 enable_bits = 1U << 1 | 1U << 7;
    const msr_value old = read_msr(feature_control);
    write_msr(feature_control, {old.low | enable_bits, old.high});
    basic_features() |= cx8_feature;
}

// The register masks only what CPUID shows; the features themselves always work.
void unmask_transmeta_features() {
    constexpr u32 cpuid_mask = 0x80860004;
    const msr_value old = read_msr(cpuid_mask);
    write_msr(cpuid_mask, {UINT32_MAX, old.high});
    basic_features() = cpuid(cpuid_leaf::basic_features).edx;
    write_msr(cpuid_mask, old);
}

// These two models may have PAE without announcing it.
bool is_pentium_m() {
    return vendor_matches_intel() && cpu_state.cpu_level == 6 &&
           (cpu_state.cpu_model == 9 || cpu_state.cpu_model == 13);
}

void force_pae_on_request() {
    if (command_line_may_hold("forcepae")) {
        bios_console_write("WARNING: Forcing PAE in CPU flags\n");
        basic_features() |= pae_feature;
    } else {
        bios_console_write(
            "WARNING: PAE disabled. Use parameter 'forcepae' to enable at your own risk!\n");
    }
}

void try_vendor_fixup(u32 missing) {
    if ((missing & ~sse_features) == 0 && vendor_matches("AuthenticAMD")) {
        enable_amd_sse();
    } else if (missing == cx8_feature && vendor_matches("CentaurHauls") &&
               cpu_state.cpu_model >= 6) {
        enable_centaur_cx8();
    } else if (vendor_matches("GenuineTMx86")) {
        unmask_transmeta_features();
    } else if (missing == pae_feature && is_pentium_m()) {
        force_pae_on_request();
    }
}

// 0, or -1 after the message.
i32 phi_x200_erratum_check() {
    constexpr i32 phi_x200_model = 0x57;
    if (!vendor_matches_intel() || cpu_state.cpu_family != 6 ||
        cpu_state.cpu_model != phi_x200_model) {
        return 0;
    }
    bios_console_write("This 32-bit kernel can not run on this Xeon Phi x200\n"
                       "processor due to a processor erratum.  Use a 64-bit\n"
                       "kernel, or enable PAE in this 32-bit kernel.\n\n");
    return -1;
}

void identify_cpu() {
    memset(cpu_state.feature_words, 0, sizeof cpu_state.feature_words);
    cpu_state.cpu_level = eflags_bit_toggles(eflags_alignment_check) ? 4 : 3;
    cpu_feature_collect();
    if ((cpu_state.feature_words[feature_word::extended_edx] & long_mode_feature) != 0) {
        cpu_state.cpu_level = long_mode_level;
    }
}

} // namespace

void cpu_probe_and_fixup(i32* level, i32* required_level, const u32** missing) {
    identify_cpu();

    u32 incomplete_words = missing_feature_scan();
    if (incomplete_words == 1U << feature_word::basic_edx) {
        try_vendor_fixup(missing_feature_words[feature_word::basic_edx]);
        incomplete_words = missing_feature_scan();
    }
    const bool refused = incomplete_words != 0 || phi_x200_erratum_check() != 0;

    if (level != nullptr) {
        *level = cpu_state.cpu_level;
    }
    if (required_level != nullptr) {
        *required_level = required_cpu_level;
    }
    if (missing != nullptr) {
        *missing = refused ? missing_feature_words : nullptr;
    }
}

} // namespace orvex
