// Forced into every 32-bit source. The compiler reaches a hidden symbol relative to the code, so
// the image needs no relocations wherever it lies.
#pragma once

#ifndef __ASSEMBLER__
#pragma GCC visibility push(hidden)
#endif
