// Whole-image operations that use the platform (Win32 side).  Worker
// thread only; index is an image slot number.
#ifndef ZUL_IMAGEOPS_WIN_H
#define ZUL_IMAGEOPS_WIN_H

// The Grey pattern into the current image: an 8-bit image gets the grey
// colour table first, then the two ramps are drawn.
void PatternGrey();
// Quarter turn (clockwise or counter-clockwise) of a live image: the image
// becomes h wide and w high in the same window position.  0 done; 3 the
// copy of the pixels cannot be had (the image is unchanged); otherwise the
// ZUL_ResizeImage result (2: the turned size cannot be shown, the image is
// kept as it was).  1 for a free slot.
int RotateImage(int index, int clockwise);
// Scales a live image by permille with the platform's stretching copy in the
// image's stretch mode.  Results as RotateImage (3: no temporary bitmap).
int ScaleImage(int index, int permille);
// A new image of the source's depth (and colour table) holding the
// rectangle (x0, y0)-(x1, y1), ordered, in the first free slot, named
// "(x0,y0)-(x1,y1)".  0 done, 1 bad source or rectangle, 2 no slot.
int ClipImage(int source, int x0, int y0, int x1, int y1);

#endif
