// Depth maps in PNG files: zulcompose --save-depth writes the disparity as
// 16-bit grey in 1/256 pixel, and --depth reads 8- and 16-bit grey PNG with
// every sample kept (other files go through the image codec, 8 bits).
// Platform-free; the bytes are in memory.
#ifndef ZUL_CONSOLE_DEPTHPNG_H
#define ZUL_CONSOLE_DEPTHPNG_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/views/stereo.h"

// The map as a 16-bit grey PNG: each sample round(256 d), held to 0 ..
// 65535; *clamped is the number of values that had to be held (negative,
// 256 pixels or more, or not a number).  0 done, 1 no memory.
int EncodeDisparityPng(const DisparityMap &map, std::vector<unsigned char> *png, long long *clamped);

// Results of DecodeGreyPng.
enum { GREY_PNG_READ = 0, GREY_PNG_OTHER = 1, GREY_PNG_BROKEN = 2, GREY_PNG_TOO_LARGE = 3 };

// A grey PNG (colour type 0, 8 or 16 bits, not interlaced) into samples of
// 0 .. *maxSample (255 or 65535).  GREY_PNG_OTHER for any other file (a PNG
// of another kind included), GREY_PNG_BROKEN for a grey PNG that cannot be
// read whole, GREY_PNG_TOO_LARGE past maxPixels.
int DecodeGreyPng(const unsigned char *bytes, size_t size, long long maxPixels, std::vector<uint16_t> *samples,
                  int *width, int *height, int *maxSample);

#endif
