/*
 * Byte-wise cutting of double-byte text and the centring arithmetic, all without state.
 */
#include "base/textcut.h"

size_t FitLengthWithLeadBytes(const char *text, size_t maxBytes, bool (*isLeadByte)(unsigned char))
{
    size_t i = 0;
    while (text[i] != 0) {
        size_t step = 1;
        // A lead byte just before the terminator counts as one byte, so i never passes the end.
        if (isLeadByte(static_cast<unsigned char>(text[i])) && text[i + 1] != 0)
            step = 2;
        if (i + step > maxBytes)
            break;
        i += step;
    }
    return i;
}

int StatusLinePadding(size_t len)
{
    // Length 10 gives 13 blanks; from 36 on there are none.
    long pad = 18 - static_cast<long>(len / 2);
    return pad > 0 ? static_cast<int>(pad) : 0;
}

bool IsCp932LeadByte(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}
