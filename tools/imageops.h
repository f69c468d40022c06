// Whole-image operations that need no platform call: the test patterns, the
// grey ramps, inversion, flips, the rotation of a copied-out image and the
// scaled sizes.  They work on the public image tables, on the worker thread.
// Every 32-bit word they write is a colour word 0x00RRGGBB.
#ifndef ZUL_IMAGEOPS_H
#define ZUL_IMAGEOPS_H

#include <cstddef>

// Test patterns drawn into the current image with ZUL_PutPixel, row by row;
// nothing when the current image is not a live slot.  An 8-bit image keeps
// the low (blue) byte of each colour.
void PatternRgb();
// An image of height 1 has no upper half to fade in: its one row gets the
// full colours (saturation and value 255).
void PatternHsv();
void PatternYcrcb();
void PatternYuv();
void PatternYiq();
// The two grey ramps of the Grey pattern, one DrawLine per column and half:
// black to white on the upper half, the reverse below.  (The pattern itself
// sets an 8-bit image's grey colour table first, on the Win32 side.)
void DrawGreyRamps();

// In-place operations on image index (0..255, live); 0 done, 1 not a live
// slot.  Invert: 8-bit v becomes 255 - v, 32-bit colour bytes b become
// 255 - b and the fourth byte 0.  Flips mirror left to right (new (x, y) =
// old (w - 1 - x, y)) or top to bottom (new (x, y) = old (x, h - 1 - y)).
int InvertImage(int index);
int FlipImageHorizontal(int index);
int FlipImageVertical(int index);
// Sets the fourth byte of every pixel of a 32-bit image to 0 (platform
// copies may leave another value there); nothing for other images.
void ClearFourthBytes(int index);

// Fills image index, which must be oldHeight wide and oldWidth high, from
// the packed copy of the old image (words for 32-bit, bytes for 8-bit, old
// pixel (x, y) at x + y * oldWidth): clockwise, new (x, y) = old (y,
// oldHeight - 1 - x); counter-clockwise, new (x, y) = old (oldWidth - 1 - y,
// x).  1 when the image is not live or not of that size, else 0.
int FillRotated(int index, const void *oldPixels, int oldWidth, int oldHeight, int clockwise);
// The same result as FillRotated, by the plain pixel-by-pixel loop that
// defines it; the tests hold the tiled FillRotated against it.
int FillRotatedPlain(int index, const void *oldPixels, int oldWidth, int oldHeight, int clockwise);

// Fills image index (its new size) from the packed copy of the old image
// (oldWidth x oldHeight, words or bytes as FillRotated), in one of the two
// stretch modes: nearest (each new pixel takes the old pixel under its
// centre) or averaging (each new pixel is the area-weighted mean of the old
// pixels it covers).  An 8-bit image averages the colours of its table
// (palette, 256 colour words) and takes the table entry nearest to the mean.
// 0 done, 1 not a live image or no palette for an 8-bit one, 3 no memory for
// the work rows (the image is left as it is).
int FillScaled(int index, const void *oldPixels, int oldWidth, int oldHeight, int averaging, const int *palette);
// The same result as FillScaled by the loops that define it: nearest pixel
// by pixel, averaging with the weights in 256ths of each axis.  The tests
// hold FillScaled against it.
int FillScaledPlain(int index, const void *oldPixels, int oldWidth, int oldHeight, int averaging, const int *palette);

// A scaling of image index to newWidth x newHeight reads a copy of the old
// image taken before the resize: ScalingCopyBytes is its size (0 for a slot
// not live), CopyForScaling writes it (0 done, 1 not a live slot or no
// palette where one is needed, 3 no memory for a work row) and
// FillScaledFromCopy fills the resized image from it, as FillScaled does.
// Where the averaging's vector loops take the scaling (ScalingReadsPlanes)
// the copy is three planes of the old colours' blue, green and red bytes
// (each less 128), made straight from the image, an 8-bit one through
// palette; otherwise it is the packed copy of CopyWholeImage.
bool ScalingReadsPlanes(int oldWidth, int oldHeight, int newWidth, int newHeight, int averaging);
std::size_t ScalingCopyBytes(int index, int newWidth, int newHeight, int averaging);
int CopyForScaling(int index, int newWidth, int newHeight, int averaging, const int *palette, void *copy);
int FillScaledFromCopy(int index, const void *copy, int oldWidth, int oldHeight, int averaging, const int *palette);

// Copies every pixel of image index, packed (words, or bytes for an 8-bit
// image without the row padding), into out; what ZUL_GetImageArea gives for
// the whole image, row by row at memory speed.  1 when not a live slot.
int CopyWholeImage(int index, void *out);

// Size scaled by permille, rounded to nearest: (size * permille + 500) / 1000,
// computed without overflow; at least 1.
int ScaledSize(int size, int permille);

#endif
