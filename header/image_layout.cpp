#include "header/image_layout.hpp"

#include "extract/layout.hpp"
#include "lib/align.hpp"

namespace orvex {

image_layout::image_layout(const protected_code& code, u32 payload_length)
    : payload_size(payload_length), continuation(payload_offset + payload_size),
      data(align_up<u32>(continuation + code.continuation.size() + code.text.size(), page_size)),
      text(data - code.text.size()), file_size(data + code.data.size()),
      memory_size(data + code.data_memory_size) {}

} // namespace orvex
