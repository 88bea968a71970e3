// How the extraction gives up.
#pragma once

namespace orvex {

// Shows the message between blank lines.
void report_message(const char* message);

// Shows the message, if there is a text screen, and stops the processor.
[[noreturn]] void fatal_error(const char* message);
[[noreturn]] void fatal_error_format(const char* format, ...);

[[noreturn]] void report_buffer_overflow();

} // namespace orvex
