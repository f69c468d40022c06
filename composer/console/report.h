// The console composer's messages: one line on standard error each.
#ifndef ZUL_CONSOLE_REPORT_H
#define ZUL_CONSOLE_REPORT_H

#include <string>

// A file name for a message, in the ANSI code page of the console.
std::string ShownName(const wchar_t *name);

// "zulcompose: " and the formatted line on standard error; returns code.
__attribute__((format(printf, 2, 3))) int Report(int code, const char *format, ...);

#endif
