/*
 * Shows a last message on the console and stops the processor. The formatted variant builds its
 * text in a static buffer and then takes the same path as the plain one.
 */
#include "extract/fatal_error.hpp"

#include "extract/console.hpp"
#include "lib/format.hpp"
#include "lib/port_io.hpp"
#include "lib/string.hpp"

namespace orvex {
namespace {

// Messages longer than 1023 characters are cut off.
char fatal_message_buffer[1024];

} // namespace

void report_message(const char* message) {
    console_write("\n\n");
    console_write(message);
    console_write("\n\n");
}

void fatal_error(const char* message) {
    report_message(message);
    console_write(" -- System halted");
    halt_forever();
}

void fatal_error_format(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vsnprintf(fatal_message_buffer, sizeof fatal_message_buffer, format, args);
    va_end(args);

    // One trailing newline is dropped, since report_message adds its own. The length check keeps
    // an empty message from indexing before the buffer.
    const u32 length = strlen(fatal_message_buffer);
    if (length != 0 && fatal_message_buffer[length - 1] == '\n') {
        fatal_message_buffer[length - 1] = '\0';
    }
    fatal_error(fatal_message_buffer);
}

void report_buffer_overflow() {
    fatal_error("detected buffer overflow");
}

} // namespace orvex
