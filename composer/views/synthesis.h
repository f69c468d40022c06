// Views between and beyond the cameras of a rectified pair (or around one
// picture with its disparity), row by row: a rectified pair's views are
// row-local, so a caller makes just the rows it needs, on any thread.
// Platform-free.
//
// Positions: 0 is the left camera, 1 the right one.  A camera at position c
// with disparity map D shows its pixel (x, y) at x - (p - c) D(x, y) in the
// view at position p (the sign convention of stereo.h: the left camera at 0
// with the left map, the right at 1 with the right map).  Each camera's row
// is warped as a surface: neighbours whose disparities differ by at most
// VIEW_JOIN_DISPARITY are joined and the pixels between them interpolated,
// so a surface stretched by the warp has no cracks; nearer points cover
// farther ones; two cameras' samples of one surface are blended by distance
// to each camera, and where one is nearer it wins.  What neither camera
// sees is filled from the farther (background) side of the hole, mirrored
// into it, so no foreground colour is smeared over it.
#ifndef ZUL_VIEWS_SYNTHESIS_H
#define ZUL_VIEWS_SYNTHESIS_H

#include <cstddef>
#include <cstdint>
#include <vector>

#include "composer/views/stereo.h"

// Largest disparity step between neighbours of one surface, and between two
// cameras' samples that are blended rather than one covering the other.
const float VIEW_JOIN_DISPARITY = 1.0f;

struct ViewCamera {
    StereoPicture picture;
    const DisparityMap *disparity;  // of the picture's size
    double position;
};

// Position of view k of count (count >= 2): k / (count - 1) from the left
// camera to the right one, the span baseline times their distance about
// their middle.  Views 0 and count - 1 are at 0 and 1 exactly when
// baseline is 1, the middle view of an odd count at 0.5 always.
double ViewPosition(int k, int count, double baseline);

// One thread's working rows, grown as needed.
struct ViewRowScratch {
    std::vector<float> depth;   // per camera: the disparity drawn at each pixel
    std::vector<float> colour;  // per camera: red, green, blue of each pixel
    std::vector<uint8_t> edge;  // per camera: drawn by the half-pixel end of a run
    std::vector<float> mergedDepth;
};

// Row y of the view at position from cameraCount (1 or 2) cameras of one
// size into out (the cameras' width in words).  A view at a camera's own
// position is that camera's row.
void SynthesizeViewRow(const ViewCamera *cameras, int cameraCount, double position, int y,
                       ViewRowScratch *scratch, uint32_t *out);

// The views of one synthesis: count of them (2 or more) at
// ViewPosition(k, count, baseline) from the cameras.
struct ViewSet {
    const ViewCamera *cameras;
    int cameraCount;
    int count;
    double baseline;
};

// Rows rowList[0 .. rowCount - 1] of views firstView .. firstView + views -
// 1, side by side: row rowList[i] of view firstView + v goes to out + i x
// strideWords + v x width.  Spread over up to `threads` threads; the same
// for any number.
void SynthesizeViewRows(const ViewSet &set, int firstView, int views, const int *rowList, int rowCount,
                        uint32_t *out, size_t strideWords, int threads);

#endif
