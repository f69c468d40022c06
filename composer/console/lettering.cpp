// The built-in font at any size.
#include "composer/console/lettering.h"

#include "composer/console/internal.h"

namespace {

// Font rows 2 .. 10 hold a digit; these many rows of the cell are above it.
const int kDigitTop = 2, kDigitRows = 9;

// Rounds down for negative a too, where plain division would round towards zero; b must be
// positive. At digitHeight 18, row d = -1 gives FloorDiv(-9, 18) = -1, so font row 1 and not the
// digits' top row 2.
long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

} // namespace

// Rounded to the nearest pixel, and still 1 at digitHeight 1, so characters never land on one
// another.
int LetteringAdvance(int digitHeight) { return (FONT_GLYPH_WIDTH * digitHeight + kDigitRows / 2) / kDigitRows; }

int LetteringAbove(int digitHeight) { return kDigitTop * digitHeight / kDigitRows; }

int LetteringBelow(int digitHeight)
{
    // Rows d >= digitHeight while 2 + floor(9 d / h) <= 13.
    const int end = (int)((12LL * digitHeight + kDigitRows - 1) / kDigitRows);
    // end is the first d past font row 13: for digitHeight 10 it is 128 / 9 = 14, leaving 4 rows
    // below.
    return end - digitHeight;
}

int LetteringWidth(int digitHeight, const char *text)
{
    int n = 0;
    while (text[n]) ++n;
    return n * LetteringAdvance(digitHeight);
}

void DrawLettering(unsigned *pixels, int width, int rows, size_t stride, int x, int y, int digitHeight,
                   const char *text, unsigned colour)
{
    const int advance = LetteringAdvance(digitHeight);
    const int cellWidth = (int)((FONT_GLYPH_WIDTH * (long long)digitHeight + kDigitRows - 1) / kDigitRows);
    for (int d = -LetteringAbove(digitHeight); d < digitHeight + LetteringBelow(digitHeight); ++d) {
        const int row = y + d;
        const long long fontRow = kDigitTop + FloorDiv(kDigitRows * (long long)d, digitHeight);
        if (row < 0 || row >= rows || fontRow < 0 || fontRow >= FONT_GLYPH_HEIGHT) continue;
        unsigned *line = pixels + (size_t)row * stride;
        for (int i = 0; text[i]; ++i) {
            // The cast keeps characters above 127 from becoming negative where char is signed.
            const unsigned char bits = BuiltinGlyph((unsigned char)text[i])[fontRow];
            if (!bits) continue;
            for (int c = 0; c < cellWidth; ++c) {
                const int column = x + i * advance + c;
                // The font column under the middle of output column c.
                const int fontColumn = (int)(kDigitRows * (2LL * c + 1) / (2LL * digitHeight));
                // cellWidth rounds up, so its last column can fall past the glyph: at digitHeight
                // 5, c = 4 gives font column 8, dropped here.
                if (column >= 0 && column < width && fontColumn < FONT_GLYPH_WIDTH && (bits & (0x80 >> fontColumn)))
                    line[column] = colour;
            }
        }
    }
}
