#include "lib/cpu_features.hpp"

namespace orvex {

cpu_description cpu_state;
u32 cpu_vendor_id[3];

namespace {

constexpr u32 eflags_id = 1U << 21;
constexpr u32 cr0_emulate_fpu = 1U << 2;
constexpr u32 cr0_task_switched = 1U << 3;

// A processor that lacks a range of leaves answers with arbitrary data, not with a leaf in it.
constexpr u32 leaves_in_a_range = 0xffff;

bool cpu_features_collected;

bool fpu_answers() {
    // With either bit set, an FPU instruction would trap.
    constexpr u32 traps = cr0_emulate_fpu | cr0_task_switched;
    u32 cr0;
    asm volatile("movl %%cr0, %0" : "=r"(cr0));
    if ((cr0 & traps) != 0) {
        asm volatile("movl %0, %%cr0" : : "r"(cr0 & ~traps));
    }

    // Without an FPU nothing is stored. With one, FNINIT has masked all six exceptions.
    constexpr u16 exception_masks = 0x003f;
    constexpr u16 infinity_control = 0x1000;
    u16 status = 0xffff;
    u16 control = 0xffff;
    asm volatile("fninit; fnstsw %0; fnstcw %1" : "+m"(status), "+m"(control));
    return status == 0 && (control & (infinity_control | exception_masks)) == exception_masks;
}

void read_basic_features() {
    const cpuid_result basic = cpuid(cpuid_leaf::basic_features);
    cpu_state.feature_words[feature_word::basic_ecx] = basic.ecx;
    cpu_state.feature_words[feature_word::basic_edx] = basic.edx;

    const i32 model = basic.eax >> 4 & 0xf;
    const i32 family = basic.eax >> 8 & 0xf;
    const i32 extended_model = basic.eax >> 16 & 0xf;
    cpu_state.cpu_level = family;
    cpu_state.cpu_family = family;
    cpu_state.cpu_model = family > 5 ? extended_model * 16 + model : model;
}

void read_extended_features() {
    const u32 highest_leaf = cpuid(cpuid_leaf::extended_range).eax;
    if (highest_leaf >= cpuid_leaf::extended_features &&
        highest_leaf <= cpuid_leaf::extended_range + leaves_in_a_range) {
        const cpuid_result extended = cpuid(cpuid_leaf::extended_features);
        cpu_state.feature_words[feature_word::extended_ecx] = extended.ecx;
        cpu_state.feature_words[feature_word::extended_edx] = extended.edx;
    }
}

} // namespace

bool eflags_bit_toggles(u32 mask) {
    u32 before;
    u32 after;
    asm volatile("pushfl; popl %[before]\n\t"
                 "movl %[before], %[after]; xorl %[mask], %[after]\n\t"
                 "pushl %[after]; popfl\n\t"
                 "pushfl; popl %[after]\n\t"
                 "pushl %[before]; popfl"
                 : [before] "=&r"(before), [after] "=&r"(after)
                 : [mask] "ri"(mask)
                 : "cc");
    return ((before ^ after) & mask) != 0;
}

void cpuid_query(u32 leaf, u32 subleaf, u32* eax, u32* ebx, u32* ecx, u32* edx) {
    const cpuid_result result = cpuid(leaf, subleaf);
    *eax = result.eax;
    *ebx = result.ebx;
    *ecx = result.ecx;
    *edx = result.edx;
}

void cpu_feature_collect() {
    if (cpu_features_collected) {
        return;
    }
    cpu_features_collected = true;

    if (fpu_answers()) {
        cpu_state.feature_words[feature_word::basic_edx] |= fpu_feature;
    }
    if (!eflags_bit_toggles(eflags_id)) {
        return;
    }

    const cpuid_result vendor = cpuid(cpuid_leaf::vendor);
    cpu_vendor_id[0] = vendor.ebx;
    cpu_vendor_id[1] = vendor.edx;
    cpu_vendor_id[2] = vendor.ecx;

    const u32 highest_leaf = vendor.eax;
    if (highest_leaf >= cpuid_leaf::basic_features && highest_leaf <= leaves_in_a_range) {
        read_basic_features();
    }
    if (highest_leaf >= cpuid_leaf::structured_features) {
        cpu_state.feature_words[feature_word::structured_ecx] =
            cpuid(cpuid_leaf::structured_features).ecx;
    }
    read_extended_features();
}

} // namespace orvex
