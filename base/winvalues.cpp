/*
 * Tests a virtual key against four fixed values and swaps two colour bytes by masking.
 */
#include "base/winvalues.h"

static const int KEY_ESCAPE = 0x1B;

int IsControlWindowKey(int virtualKey)
{
    return virtualKey == 'X' || virtualKey == KEY_ESCAPE || virtualKey == 'S' || virtualKey == 'C';
}

unsigned int SwapRedBlue(unsigned int color)
{
    // 0x00112233 becomes 0x00332211.
    return (color & 0xFF00FF00u) | ((color & 0xFF) << 16) | ((color >> 16) & 0xFF);
}
