// The image window title.
#include "image/title.h"
#include "base/textcut.h"

#include <cstdio>
#include <cstring>

// Builds the zoom and marks first, so the name gets only the bytes they leave.
void FormatImageTitle(const char *name, int zoom, int bits, bool halftone,
                      bool (*isLeadByte)(unsigned char), char *out)
{
    char suffix[48];
    snprintf(suffix, sizeof suffix, "(%d%%)%s%s", zoom, bits == 8 ? "[8bit]" : "", halftone ? "*" : "");
    size_t suffixLen = strlen(suffix);
    if (name == nullptr)
        name = "";
    // The suffix never exceeds 21 bytes, so the subtraction cannot wrap; "(100%)[8bit]*" takes 13
    // and leaves 242.
    size_t nameLen = FitLengthWithLeadBytes(name, IMAGE_TITLE_MAX - suffixLen, isLeadByte);
    memcpy(out, name, nameLen);
    // The extra byte is the terminator.
    memcpy(out + nameLen, suffix, suffixLen + 1);
}
