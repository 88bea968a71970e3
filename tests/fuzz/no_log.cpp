/*
 * Gives stub_log an empty body, so logged messages go nowhere.
 */
#include "uefi/log.hpp"

void orvex::stub_log(const char* /*format*/, ...) {}
