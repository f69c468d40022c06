// Dense disparity from a rectified stereo pair: census matching cost (it
// holds under exposure and gain differences between the cameras), semi-global
// aggregation along 8 directions, sub-pixel refinement, a left-right check,
// occluded and unmatched pixels filled from the background side and a
// colour-weighted median that keeps depth edges on the picture's edges.
//
// Pictures of up to DISPARITY_FULL_SIZE_PIXELS are matched at their own
// size; larger ones (or ranges too wide for the memory bound) at a working
// scale, and the maps are brought back to full size guided by the
// pictures' edges.  Memory stays bounded whatever the picture size: the
// matching volume never passes DISPARITY_MAX_VOLUME entries (3 bytes each),
// DISPARITY_MAX_SCALED_VOLUME for pictures larger than full size.
//
// The output is the same for any number of threads.  Platform-free.
#ifndef ZUL_VIEWS_DISPARITY_H
#define ZUL_VIEWS_DISPARITY_H

#include <cstdint>
#include <vector>

#include "composer/views/stereo.h"

enum {
    DISPARITY_FULL_SIZE_PIXELS = 2000000,
    DISPARITY_MAX_VOLUME = 128 << 20,  // pixels x disparities at the working scale
    DISPARITY_MAX_SCALED_VOLUME = 64 << 20,
    DISPARITY_MAX_RANGE = 256,         // disparities searched at the working scale
    DISPARITY_MAX_THREADS = 64,
};

// Why a pair cannot be matched (EstimateDisparity's result besides 0).
enum {
    DISPARITY_BAD_INPUT = 1,       // no pixels, sizes differ, too small, a range MIN > MAX
    DISPARITY_FLAT = 2,            // nothing to match: no texture in the pictures
    DISPARITY_NO_MATCH = 3,        // the two pictures do not show the same scene (or noise)
    DISPARITY_NOT_RECTIFIED = 4,   // rows do not correspond: the pair is offset vertically
    DISPARITY_NO_MEMORY = 5,
};

// The matching volumes kept from one estimation to the next: estimations
// made one after another with the same workspace spare the allocation and
// first touch of up to 3 bytes per pixel and disparity.  One per thread.
struct DisparityWorkspace {
    std::vector<uint8_t> costs;
    std::vector<uint16_t> sums;
};

struct DisparityOptions {
    // The range searched, in full-size pixels, when rangeGiven; otherwise
    // found from the pair.
    int minDisparity = 0;
    int maxDisparity = 0;
    bool rangeGiven = false;
    int threads = 1;               // 0: the machine's cores
    // Pictures above this many pixels are matched at a working scale
    // (tests use it to match a small pair at half size).
    int fullSizePixels = DISPARITY_FULL_SIZE_PIXELS;
    DisparityWorkspace *workspace = nullptr;   // null: allocated for the call
};

// What an estimation did: the range searched (full-size pixels, after any
// bound), the working size, and whether the range had to be bounded.
struct DisparityReport {
    int minDisparity = 0;
    int maxDisparity = 0;
    int workWidth = 0;
    int workHeight = 0;
    bool rangeBounded = false;
    float matchedShare = 0;        // pixels that passed the left-right check
};

// The maps after each stage, at the working size (tests and figures).
struct DisparityStages {
    DisparityMap raw;              // best match with its sub-pixel offset
    DisparityMap checked;          // NAN where the left-right check failed
    DisparityMap filled;           // those filled from the background side
};

// Estimates the left picture's disparity into *leftMap and the right's into
// *rightMap (either may be null), both at the pictures' size, every value
// set (see stereo.h for the sign).  The range is surveyed on the pair made
// small unless options give it; either way the rows are compared first.
// Returns 0, or a DISPARITY_* code with a one-line message in message.  A warning (the range bounded) leaves its
// line in message with the result 0; message is "" otherwise.  report and
// stages may be null.  Safe to call from any thread; it starts its own.
int EstimateDisparity(const StereoPicture &left, const StereoPicture &right, const DisparityOptions &options,
                      DisparityMap *leftMap, DisparityMap *rightMap, char *message, int messageSize,
                      DisparityReport *report = nullptr, DisparityStages *stages = nullptr);

#endif
