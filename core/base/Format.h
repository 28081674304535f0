// printf-style formatting of the texts in Messages.h into a string as long as
// the text needs: nothing is ever cut. The compiler checks every call's
// arguments against its format, also when the format is a Messages.h constant.
#pragma once

#include <cstdarg>
#include <string>

#if defined(__MINGW_PRINTF_FORMAT)
#define TORVEX_PRINTF_FORMAT(fmt, first) __attribute__((format(__MINGW_PRINTF_FORMAT, fmt, first)))
#elif defined(__GNUC__)
#define TORVEX_PRINTF_FORMAT(fmt, first) __attribute__((format(printf, fmt, first)))
#else
#define TORVEX_PRINTF_FORMAT(fmt, first)
#endif

TORVEX_PRINTF_FORMAT(1, 2) std::string Format(const char* format, ...);
TORVEX_PRINTF_FORMAT(1, 0) std::string FormatV(const char* format, va_list args);
