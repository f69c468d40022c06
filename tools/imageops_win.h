// Whole-image operations that use the platform (Win32 side).  Worker
// thread only; index is an image slot number.
#ifndef ZUL_IMAGEOPS_WIN_H
#define ZUL_IMAGEOPS_WIN_H

#include <windows.h>
#include <cstddef>

// The allocation of the pixel copy that the rotation and the scaling make,
// which tests can make fail; it points at malloc unless a test replaced it.
struct ImageOpsPlatformCalls {
    void *(*allocate)(size_t bytes);
};
extern ImageOpsPlatformCalls ImageOpsCalls;

// The Grey pattern into the current image: an 8-bit image gets the grey
// colour table first, then the two ramps are drawn.
void PatternGrey();
// Quarter turn (clockwise or counter-clockwise) of a live image: the image
// becomes h wide and w high in the same window position.  0 done; 3 the
// copy of the pixels cannot be had (the image is unchanged); otherwise the
// ZUL_ResizeImage result (2: the turned size cannot be shown, the image is
// kept as it was).  1 for a free slot.
int RotateImage(int index, int clockwise);
// Scales a live image by permille (sizes rounded to nearest) in its stretch
// mode: COLORONCOLOR takes the nearest old pixel, HALFTONE averages (see
// FillScaled).  Results as RotateImage.
int ScaleImage(int index, int permille);
// A new image of the source's depth (and colour table) holding the
// rectangle (x0, y0)-(x1, y1), ordered, in the first free slot, named
// "(x0,y0)-(x1,y1)".  0 done, 1 bad source or rectangle, 2 no slot.
int ClipImage(int source, int x0, int y0, int x1, int y1);

#endif
