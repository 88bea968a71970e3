/*
 * Collects the processor's feature words, then tests one bit: feature 37 is bit 5 of word 1.
 */
#include "extract/cpu_has_feature.hpp"

#include "lib/cpu_features.hpp"

namespace orvex {

bool cpu_has_feature(i32 feature) {
    cpu_feature_collect();
    return (cpu_state.feature_words[feature / 32] >> feature % 32 & 1) != 0;
}

} // namespace orvex
