// Depth maps into disparity maps.
#include "composer/views/depthmap.h"

#include <cmath>

// Turns colours into grey and grey depth samples into disparities, and finds the finite span of a
// map; the weights sum to 1000, so a grey word keeps its value.
int GreyOf(uint32_t pixel)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    return (299 * r + 587 * g + 114 * b + 500) / 1000;
}

void DisparityFromDepthSamples(const uint16_t *samples, int width, int height, int maxSample, int nearIsBlack,
                               double min, double max, DisparityMap *map)
{
    map->width = width;
    map->height = height;
    map->values.resize((size_t)width * (size_t)height);
    const double step = (max - min) / (maxSample > 0 ? maxSample : 1);
    for (size_t i = 0; i < map->values.size(); ++i) {
        const int s = samples[i] > maxSample ? maxSample : samples[i];
        // With min -10, max 30 and maxSample 255, sample 255 gives 30, or -10 when black is near.
        map->values[i] = (float)(min + step * (nearIsBlack ? maxSample - s : s));
    }
}

int DisparitySpan(const DisparityMap &map, float *least, float *largest)
{
    // Both outputs stay untouched while this is 0.
    int any = 0;
    for (float v : map.values) {
        if (!std::isfinite(v)) continue;
        if (!any || v < *least) *least = v;
        if (!any || v > *largest) *largest = v;
        any = 1;
    }
    return any;
}
