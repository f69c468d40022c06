// The console composer's messages (report.h).
#include <windows.h>

#include <cstdarg>
#include <cstdio>

#include "composer/console/report.h"

std::string ShownName(const wchar_t *name)
{
    char text[600];
    // Length -1 converts the terminating zero too, so text ends properly; a name needing more than
    // 600 bytes returns 0 and shows as "?".
    int n = WideCharToMultiByte(CP_ACP, 0, name, -1, text, (int)sizeof text, nullptr, nullptr);
    if (n <= 0) return "?";
    return text;
}

int Report(int code, const char *format, ...)
{
    char line[800];
    va_list args;
    va_start(args, format);
    // Longer messages are cut to 799 characters plus the terminating zero.
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "zulcompose: %s\n", line);
    std::fflush(stderr);
    return code;
}
