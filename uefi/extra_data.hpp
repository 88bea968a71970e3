// The chain of records that the stub hands to the kernel.
#pragma once

#include "orvex/extra_data_record.hpp"
#include "orvex/loader_header.hpp"

namespace orvex {

// Calls no firmware, so it also serves when boot services are gone.
inline void append_extra_data(loader_header& header, extra_data_record& record) {
    record.next_record = 0;
    auto* tail = pointer_to<extra_data_record>(header.extra_data_list);
    if (tail == nullptr) {
        header.extra_data_list = address_of(&record);
        return;
    }
    while (auto* next = pointer_to<extra_data_record>(tail->next_record)) {
        tail = next;
    }
    tail->next_record = address_of(&record);
}

} // namespace orvex
