// Depth from a rectified stereo pair and the views between and beyond its
// cameras.  Platform-free: the console composer calls it, nothing here
// includes <windows.h>.
//
// Pictures are 0x00RRGGBB words, rows top first without padding.  Disparity
// is in pixels and means the same in both maps: left pixel (x, y) shows what
// right pixel (x - d, y) shows, and right pixel (x, y) what left pixel
// (x + d, y) shows.  Nearer points have larger d; d may be negative (a pair
// converged in front of the scene).
#ifndef ZUL_VIEWS_STEREO_H
#define ZUL_VIEWS_STEREO_H

#include <cstdint>
#include <vector>

struct StereoPicture {
    int width;
    int height;
    const uint32_t *pixels;     // width * height words, not owned
};

// A dense map: every value is a disparity once estimation is done; the raw
// stages mark pixels without one as NAN.
struct DisparityMap {
    int width = 0;
    int height = 0;
    std::vector<float> values;  // width * height, rows top first
};

#endif
