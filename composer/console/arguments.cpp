// One argument as the options read it: a whole int or a finite double, the
// argument as messages show it, and the message refusing an option's value.
#include "composer/console/cmdline.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

int ReadIntArgument(const wchar_t *text, int *value)
{
    // wcstoll skips leading white space itself, so an argument such as " 5" has to be refused
    // here.
    if (!text || !*text || std::iswspace(*text)) return NUMBER_BAD;
    wchar_t *end = nullptr;
    errno = 0;
    long long v = std::wcstoll(text, &end, 10);
    if (*end != 0 || end == text) return NUMBER_BAD;
    // errno catches what overflows long long, the comparisons what overflows only int; *value
    // stays untouched on every refusal.
    if (errno != 0 || v < INT_MIN || v > INT_MAX) return NUMBER_OUT_OF_RANGE;
    *value = (int)v;
    return NUMBER_READ;
}

int ReadDoubleArgument(const wchar_t *text, double *value)
{
    if (!text || !*text || std::iswspace(*text)) return NUMBER_BAD;
    wchar_t *end = nullptr;
    errno = 0;
    double v = std::wcstod(text, &end);
    if (*end != 0 || end == text || std::isnan(v)) return NUMBER_BAD;
    // ERANGE may also mark underflow, so the magnitude test lets 1e-400 through as zero or a tiny
    // value, while 1e400 is refused.
    if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1.0)) return NUMBER_OUT_OF_RANGE;
    *value = v;
    return NUMBER_READ;
}

void ShownArgument(const wchar_t *text, char *out, size_t size)
{
    size_t n = 0;
    // At most 60 characters are kept, fewer when out is smaller; size must be at least 1, since
    // the terminator is written even for null text.
    for (; text && *text && n + 1 < size && n < 60; ++text) out[n++] = *text >= 32 && *text < 127 ? (char)*text : '?';
    out[n] = 0;
}

int RefuseOptionValue(char *message, size_t size, const wchar_t *option, const wchar_t *value, const char *detail)
{
    char name[64], shown[64];
    ShownArgument(option, name, sizeof name);
    ShownArgument(value, shown, sizeof shown);
    std::snprintf(message, size, "zulcompose: %s: %s %s", name, shown, detail);
    return EXIT_BAD_COMMAND_LINE;
}
