// The command-line options that ask for a serial console.
#pragma once

namespace orvex {

// Sets up the UART that "earlyprintk" names or, failing that, the one that "console" names.
void serial_console_options();

} // namespace orvex
