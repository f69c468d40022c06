// Pixel report text, row reading and the curves of the profile and chroma
// plots.  Platform-free: everything draws into or reads from the current
// image through the pixel and line operations.  Worker thread only.
#ifndef ZUL_PROFILE_H
#define ZUL_PROFILE_H

#include <cstddef>
#include "tools/font.h"

// Profile selectors (the component taken from each element) and modes.
enum {
    PROFILE_RED = 0x0001,
    PROFILE_GREEN = 0x0002,
    PROFILE_BLUE = 0x0004,
    PROFILE_HUE = 0x0008,
    PROFILE_SATURATION = 0x0010,
    PROFILE_VALUE = 0x0020,
    PROFILE_POINTS = 0x0040,
    PROFILE_POLYLINE = 0x0080,
    PROFILE_LUMINANCE = 0x0100,
    PROFILE_CR = 0x0200,
    PROFILE_CB = 0x0400,
    PROFILE_BYTE = 0x1000,
};
enum { PROFILE_PLOT_HEIGHT = 128, CHROMA_PLOT_SIZE = 256 };

// Element i (0 <= i < count) of row y of the current image into buffer:
// 32-bit words or bytes after the image's depth, 0 where (i, y) is outside.
// The buffer is not written when there is no live current image.
void ReadImageRow(void *buffer, int y, int count);

// The row of the plot, 0..127, at which value v of scale s is drawn.
int ProfileRowOf(int value, int scale);
// One curve of count elements of data (32-bit words, or bytes for
// PROFILE_BYTE) into the current image: element i at x = offset + i, the
// selected component at ProfileRowOf.  The first selector bit in the order
// red, green, blue, hue, saturation, value, luminance, Cr, Cb, byte counts;
// points mode wins over polyline; without a mode (or a selector) nothing is
// drawn.  Polylines join each point to the pen position.
void PlotProfile(const void *data, int offset, int count, int selectorAndMode, int color);

// Chroma plots into the current 256 x 256 image: grey axes, "Cr" and "Cb"
// labels at the cursor, then each pixel c at (128 + Cb, 128 - Cr).  A row is
// one polyline whose colour alternates white and magenta; an area is one
// white polyline per row.
void PlotChromaRow(TextCursorRef cursor, const unsigned int *data, int count);
void PlotChromaArea(TextCursorRef cursor, int rows, const unsigned int *data, int columns);

// The profile windows: which command draws which curves and labels.
enum ProfileKind { PROFILE_KIND_RGB, PROFILE_KIND_HSV, PROFILE_KIND_YCRCB, PROFILE_KIND_LUMINANCE };
// Title format (one %d, the row), the extra width beside the row's and the
// curve offset of a kind.
const char *ProfileTitleFormat(ProfileKind kind);
int ProfileOffset(ProfileKind kind);
// The curves and labels of a kind into the current image from the row
// buffer (words, bytes for the luminance kind) of count elements.  The
// labels leave the cursor and LabelColor as set for the last one.
void DrawProfileWindow(TextCursorRef cursor, ProfileKind kind, const void *row, int count);

// The pixel report's text of pixel p at (x, y) of an image of depth bits,
// cut to fit capacity.  Returns the length written.
std::size_t FormatPixelReport(char *out, std::size_t capacity, int bits, int x, int y, int p);

#endif
