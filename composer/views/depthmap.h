// Depth maps as 2-D-plus-depth tools exchange them: one grey sample per
// pixel, white near (black near when asked), which stands for the
// disparities MIN (far) to MAX (near) in even steps.  And the range a
// disparity map spans.  Platform-free.
#ifndef ZUL_VIEWS_DEPTHMAP_H
#define ZUL_VIEWS_DEPTHMAP_H

#include <cstdint>

#include "composer/views/stereo.h"

// The grey value of a 0x00RRGGBB word, 0 to 255: its luminance (the value
// itself for grey).
int GreyOf(uint32_t pixel);

// A map of width x height samples 0 .. maxSample into disparities: sample s
// is min + (max - min) s / maxSample, or with nearIsBlack min + (max - min)
// (maxSample - s) / maxSample.
void DisparityFromDepthSamples(const uint16_t *samples, int width, int height, int maxSample, int nearIsBlack,
                               double min, double max, DisparityMap *map);

// Least and largest finite value of the map; 0 when it has none.
int DisparitySpan(const DisparityMap &map, float *least, float *largest);

#endif
