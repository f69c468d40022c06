// The scalings of the Process menu: an image filled at its new size from a
// packed copy of the old one, in one of the two stretch modes.  Platform-
// free, on the image tables, worker thread.
#ifndef ZUL_TOOLS_RESAMPLE_H
#define ZUL_TOOLS_RESAMPLE_H

// Fills image index (its new size) from the packed copy of the old image
// (oldWidth x oldHeight, words for 32-bit, bytes for 8-bit, old pixel (x, y)
// at x + y * oldWidth), in one of the two stretch modes:
// - nearest: each new pixel (x, y) takes the old pixel under its centre,
//   old column (2x + 1) * oldWidth / (2 * newWidth) and row likewise, 32-bit
//   words without their fourth byte;
// - averaging: each new pixel is the area-weighted mean of the old pixels it
//   covers, with the weights of each axis in 256ths (each old pixel's share
//   of the new pixel's span rounded down, the largest share taking what is
//   left of 256), every colour byte (32768 + the sum of weight products) /
//   65536.  An 8-bit image averages the colours of its table (palette, 256
//   colour words) and takes the first table entry nearest to the mean.
// 0 done, 1 not a live image or no palette for an 8-bit one, 3 no memory for
// the work rows (the image is left as it is).
int FillScaled(int index, const void *oldPixels, int oldWidth, int oldHeight, int averaging, const int *palette);

// Size scaled by permille, rounded to nearest: (size * permille + 500) / 1000,
// computed without overflow; at least 1.
int ScaledSize(int size, int permille);

#endif
