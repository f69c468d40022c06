// Whole-image operations that need no platform call: inversion, flips, the
// quarter turn of a copied-out image and that copy.  They work on the public
// image tables, on the worker thread.  Flips and turns are copies: they move
// whole pixels (the fourth byte of 32-bit words too).
#ifndef ZUL_IMAGEOPS_H
#define ZUL_IMAGEOPS_H

#include <cstddef>

// Whether image slot index (any int) is in use.
bool LiveImageSlot(int index);
// Bytes from one row of an 8-bit image to the next: width rounded up to 4.
std::size_t EightBitStride(int width);

// In-place operations on image index (0..255, live); 0 done, 1 not a live
// slot.  Invert: 8-bit v becomes 255 - v, 32-bit colour bytes b become
// 255 - b and the fourth byte 0.  Flips mirror left to right (new (x, y) =
// old (w - 1 - x, y)) or top to bottom (new (x, y) = old (x, h - 1 - y)).
int InvertImage(int index);
int FlipImageHorizontal(int index);
int FlipImageVertical(int index);

// Fills image index, which must be oldHeight wide and oldWidth high, from
// the packed copy of the old image (words for 32-bit, bytes for 8-bit, old
// pixel (x, y) at x + y * oldWidth): clockwise, new (x, y) = old (y,
// oldHeight - 1 - x); counter-clockwise, new (x, y) = old (oldWidth - 1 - y,
// x).  1 when the image is not live or not of that size, else 0.
int FillRotated(int index, const void *oldPixels, int oldWidth, int oldHeight, int clockwise);

// Copies every pixel of image index, packed (words, or bytes for an 8-bit
// image without the row padding), into out; what ZUL_GetImageArea gives for
// the whole image, row by row at memory speed.  1 when not a live slot.
int CopyWholeImage(int index, void *out);

#endif
