// The chain of records that the stub hands to the kernel.
#pragma once

#include "orvex/extra_data_record.hpp"
#include "orvex/loader_header.hpp"

namespace orvex {

// Calls no firmware, so it also serves when boot services are gone.
inline void append_extra_data(loader_header& header, extra_data_record& record) {
    record.next_record = 0;
    if (header.extra_data_list == 0) {
        header.extra_data_list = address_of(&record);
        return;
    }
    auto* tail = pointer_to<extra_data_record>(header.extra_data_list);
    while (tail->next_record != 0) {
        tail = pointer_to<extra_data_record>(tail->next_record);
    }
    tail->next_record = address_of(&record);
}

} // namespace orvex
