// Telling the user why the kernel cannot run on this processor.
#pragma once

#include "orvex/types.hpp"

namespace orvex {

// 0 if the processor is suitable; -1 once the reason why it is not has been printed.
i32 cpu_requirements_report();

} // namespace orvex
