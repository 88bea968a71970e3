// What the processor says about itself. Safe on a 386: CPUID runs only once it is known to exist.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// Feature number 32 * w + b is bit b of word w. The words without a name here stay 0.
namespace feature_word {
constexpr u32 basic_edx = 0;
constexpr u32 extended_edx = 1;
constexpr u32 basic_ecx = 4;
constexpr u32 extended_ecx = 6;
constexpr u32 structured_ecx = 16;
constexpr u32 count = 22;
} // namespace feature_word

namespace cpuid_leaf {
constexpr u32 vendor = 0;
constexpr u32 basic_features = 1;
constexpr u32 structured_features = 7;
constexpr u32 extended_range = 0x80000000;
constexpr u32 extended_features = 0x80000001;
} // namespace cpuid_leaf

constexpr u32 fpu_feature = 1U << 0; // in the word basic_edx

struct cpu_description {
    i32 cpu_level;
    i32 cpu_family;
    i32 cpu_model;
    u32 feature_words[feature_word::count];
};

extern cpu_description cpu_state;
extern u32 cpu_vendor_id[3]; // 12 characters, no NUL

// Fills the two records above. Only the first call does anything.
void cpu_feature_collect();

// Whether any EFLAGS bit of the mask can be inverted. EFLAGS is left as it was.
bool eflags_bit_toggles(u32 mask);

struct cpuid_result {
    u32 eax;
    u32 ebx;
    u32 ecx;
    u32 edx;
};

inline cpuid_result cpuid(u32 leaf, u32 subleaf = 0) {
    cpuid_result r;
    asm volatile("cpuid"
                 : "=a"(r.eax), "=b"(r.ebx), "=c"(r.ecx), "=d"(r.edx)
                 : "a"(leaf), "c"(subleaf));
    return r;
}

void cpuid_query(u32 leaf, u32 subleaf, u32* eax, u32* ebx, u32* ecx, u32* edx);

} // namespace orvex
