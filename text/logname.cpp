/*
 * Builds log file names and their menu label, refusing a cut name but keeping a cut label.
 */
#include "text/logname.h"
#include <cstdio>

int FormatLogFileName(const char *dir, int instance, int window, char *out, size_t capacity)
{
    if (capacity == 0)
        return 1;
    int n = snprintf(out, capacity, "%sZULKAN%d%d.LOG", dir, instance, window);
    // A result equal to capacity already means one character was cut.
    if (n < 0 || static_cast<size_t>(n) >= capacity) {
        out[0] = 0;
        return 1;
    }
    return 0;
}

void FormatCopyLogItem(int instance, int window, char *out, size_t capacity)
{
    if (capacity > 0)
        snprintf(out, capacity, "&Copy ZULKAN%d%d.LOG\tCtrl+C", instance, window);
}
