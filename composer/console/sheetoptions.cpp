// The options that fit a composition to a lens sheet and a panel: the
// slant, the sub-pixel order and the grid of a quilt.
#include "composer/console/sheetoptions.h"

#include <cmath>
#include <cstdio>
#include <cwchar>
#include <cwctype>

#include "composer/compose.h"
#include "composer/console/cmdline.h"

// Splits the value at its first slash and reads each side as a number: "1/3" reads 1 and 3 and
// stores 0.333. Without a slash the divisor stays 1. *slant is written only after every check has
// passed.
int TakeSlant(const wchar_t *option, const wchar_t *value, double *slant, char *message, size_t size)
{
    double v = 0, below = 1;
    const wchar_t *slash = value ? std::wcschr(value, L'/') : nullptr;
    int read = NUMBER_BAD;
    // Keeps the numerator and its terminator within above. A slash 60 or more characters in
    // matches neither branch, so read stays NUMBER_BAD and the value is refused.
    if (slash && slash - value < 60) {
        wchar_t above[64];
        std::wcsncpy(above, value, (size_t)(slash - value));
        above[slash - value] = 0;
        read = ReadDoubleArgument(above, &v);
        const int second = ReadDoubleArgument(slash + 1, &below);
        // A failure in the numerator outranks one in the denominator; a zero denominator is then
        // refused before the division below.
        if (read == NUMBER_READ) read = second;
        if (read == NUMBER_READ && below == 0) read = NUMBER_BAD;
    } else if (!slash) {
        read = ReadDoubleArgument(value, &v);
    }
    if (read == NUMBER_BAD) return RefuseOptionValue(message, size, option, value, "is not a number or a fraction");
    v /= below;
    // Written as a negated comparison so that a NaN, which compares false, is refused too.
    if (read == NUMBER_OUT_OF_RANGE || !(std::fabs(v) <= COMPOSER_MAX_SLANT)) {
        char range[64];
        std::snprintf(range, sizeof range, "is out of range (%d to %d)", -COMPOSER_MAX_SLANT, COMPOSER_MAX_SLANT);
        return RefuseOptionValue(message, size, option, value, range);
    }
    *slant = v;
    return 0;
}

int TakeSubpixels(const wchar_t *option, const wchar_t *value, int *bgr, char *message, size_t size)
{
    // Zeroed and filled with at most 7 characters, so the copy stays terminated however long the
    // value is.
    wchar_t lower[8] = {};
    for (size_t n = 0; value && value[n] && n < 7; ++n) lower[n] = (wchar_t)std::towlower(value[n]);
    if (value && std::wcslen(value) == 3 && std::wcscmp(lower, L"rgb") == 0) *bgr = 0;
    else if (value && std::wcslen(value) == 3 && std::wcscmp(lower, L"bgr") == 0) *bgr = 1;
    else return RefuseOptionValue(message, size, option, value, "is not rgb or bgr");
    return 0;
}

int TakeQuilt(const wchar_t *option, const wchar_t *value, int *quiltCols, int *quiltRows, char *message, size_t size)
{
    int cols = 0, rows = 0;
    const wchar_t *x = value ? std::wcspbrk(value, L"xX") : nullptr;
    wchar_t first[16] = {};
    // At most 14 characters go into the zeroed array, which supplies the terminator wcsncpy leaves
    // out here. For "8x6" first is "8" and x + 1 points at "6".
    if (x && x - value < 15) std::wcsncpy(first, value, (size_t)(x - value));
    if (!x || x - value >= 15 || ReadIntArgument(first, &cols) != NUMBER_READ ||
        ReadIntArgument(x + 1, &rows) != NUMBER_READ || cols < 1 || rows < 1 || cols > MAX_QUILT_SIDE || rows > MAX_QUILT_SIDE) {
        char detail[80];
        std::snprintf(detail, sizeof detail, "is not COLSxROWS of 1 to %d each", (int)MAX_QUILT_SIDE);
        return RefuseOptionValue(message, size, option, value, detail);
    }
    *quiltCols = cols;
    *quiltRows = rows;
    return 0;
}

