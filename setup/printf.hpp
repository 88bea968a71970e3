// The setup's own formatted print, smaller than that of lib/.
//
// A directive is %[-+ #0][width][.precision][h|l|L] and one of c s d i u o x X p n %. Every integer
// has 32 bits. An unknown conversion is copied with its '%'. All three routines return the length
// of the text.
#pragma once

#include <cstdarg>

namespace orvex {

// The buffer must have room for the text and its NUL.
int vsprintf(char* buf, const char* format, va_list args);
int sprintf(char* buf, const char* format, ...);

// To the console, up to the first NUL in the text. It needs no buffer, which the stack could not
// hold.
int printf(const char* format, ...);

} // namespace orvex
