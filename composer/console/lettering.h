// Text in the built-in 8 x 14 font at any size, for the console composer's
// calibration prints: the pitch test's labels, header and ruler numbers, and
// the calibration pattern's view numbers.  Platform-free.
#ifndef ZUL_CONSOLE_LETTERING_H
#define ZUL_CONSOLE_LETTERING_H

#include <cstddef>

// The glyphs are scaled so that a digit (rows 2 to 10 of its 14) is exactly
// digitHeight rows tall (from 9 rows on, where every font row is shown):
// output row y + d shows font row 2 + floor(9 d / digitHeight), output
// column x + d of a character the font column under its middle, floor(9 (2d
// + 1) / (2 digitHeight)), characters LetteringAdvance(digitHeight) apart.  The cell
// reaches LetteringAbove rows above the digits' top y and LetteringBelow
// rows below their bottom.
int LetteringAdvance(int digitHeight);
int LetteringAbove(int digitHeight);
int LetteringBelow(int digitHeight);
int LetteringWidth(int digitHeight, const char *text);

// Draws text with its digits' top at row y and its first cell's left at x
// into rows 0 .. rows - 1 of pixels (width words each, stride words apart),
// the glyphs' set bits in colour, the rest untouched; what falls outside is
// skipped.  digitHeight >= 1.
void DrawLettering(unsigned *pixels, int width, int rows, size_t stride, int x, int y, int digitHeight,
                   const char *text, unsigned colour);

#endif
