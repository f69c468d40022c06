// From aggregated costs to a dense map: best matches with their sub-pixel
// offset, the left-right check, speckle removal, the background fill and the
// colour-weighted median.
#include <algorithm>
#include <cmath>

#include "composer/views/matching.h"

void CheckLeftRight(DisparityMap *left, DisparityMap *right, float tolerance, int threads)
{
    const int w = left->width, h = left->height;
    const std::vector<float> l = left->values, r = right->values;
    ForEachPiece(threads, h, 16, [&](int from, int to) {
        for (int y = from; y < to; ++y) {
            const float *lr = l.data() + (size_t)y * w, *rr = r.data() + (size_t)y * w;
            float *lo = left->values.data() + (size_t)y * w, *ro = right->values.data() + (size_t)y * w;
            for (int x = 0; x < w; ++x) {
                if (!std::isnan(lr[x])) {
                    const int xr = (int)std::lround(x - lr[x]);
                    if (xr < 0 || xr >= w || !(std::fabs(lr[x] - rr[xr]) <= tolerance)) lo[x] = NAN;
                }
                if (!std::isnan(rr[x])) {
                    const int xl = (int)std::lround(x + rr[x]);
                    if (xl < 0 || xl >= w || !(std::fabs(rr[x] - lr[xl]) <= tolerance)) ro[x] = NAN;
                }
            }
        }
    });
}

void RemoveSpeckles(DisparityMap *map, float step, int minPixels)
{
    const int w = map->width, h = map->height;
    std::vector<float> &v = map->values;
    std::vector<int> region(v.size(), -1), stack, members;
    int regions = 0;
    for (size_t start = 0; start < v.size(); ++start) {
        if (region[start] >= 0 || std::isnan(v[start])) continue;
        stack.assign(1, (int)start);
        members.clear();
        region[start] = regions;
        while (!stack.empty()) {
            const int i = stack.back();
            stack.pop_back();
            members.push_back(i);
            const int x = i % w, y = i / w;
            const int next[4] = {x > 0 ? i - 1 : -1, x < w - 1 ? i + 1 : -1, y > 0 ? i - w : -1,
                                 y < h - 1 ? i + w : -1};
            for (int n : next)
                if (n >= 0 && region[n] < 0 && !std::isnan(v[n]) && std::fabs(v[n] - v[i]) <= step) {
                    region[n] = regions;
                    stack.push_back(n);
                }
        }
        if ((int)members.size() < minPixels)
            for (int i : members) v[i] = NAN;
        ++regions;
    }
}

namespace {

// A row's runs without a value set to the farther of the values on either
// side; false when the row has none.
bool FillRow(float *row, int w)
{
    bool any = false;
    for (int x = 0; x < w;) {
        if (!std::isnan(row[x])) {
            any = true;
            ++x;
            continue;
        }
        int end = x;
        while (end < w && std::isnan(row[end])) ++end;
        const float before = x > 0 ? row[x - 1] : NAN, after = end < w ? row[end] : NAN;
        const float fill = std::isnan(before) ? after : std::isnan(after) ? before : std::min(before, after);
        for (int i = x; i < end; ++i) row[i] = fill;
        x = end;
    }
    return any;
}

} // namespace

void FillFromBackground(DisparityMap *map, int threads)
{
    const int w = map->width, h = map->height;
    std::vector<char> rowEmpty(h, 0);
    ForEachPiece(threads, h, 16, [&](int from, int to) {
        for (int y = from; y < to; ++y) rowEmpty[y] = !FillRow(map->values.data() + (size_t)y * w, w);
    });
    // Rows with nothing matched take the nearest row that has.
    int last = -1;
    for (int y = 0; y < h; ++y)
        if (!rowEmpty[y]) last = y;
        else if (last >= 0)
            std::copy_n(map->values.data() + (size_t)last * w, w, map->values.data() + (size_t)y * w);
    last = -1;
    for (int y = h - 1; y >= 0; --y)
        if (!rowEmpty[y]) last = y;
        else if (last >= 0 && std::isnan(map->values[(size_t)y * w]))
            std::copy_n(map->values.data() + (size_t)last * w, w, map->values.data() + (size_t)y * w);
    for (float &v : map->values)
        if (std::isnan(v)) v = 0;
}

namespace {

// The weighted median of (value, weight) pairs in whole-pixel bins from
// `low`: the bin where the weights pass half, then the weighted mean of the
// values in that bin.  Start before each median.
struct MedianBins {
    std::vector<float> weight, weighted;
    int low = 0, high = -1;   // the bins used
    explicit MedianBins(int bins) : weight(bins, 0), weighted(bins, 0) {}
    void Start()
    {
        low = (int)weight.size();
        high = -1;
    }
    void Add(int bin, float v, float w)
    {
        low = std::min(low, bin);
        high = std::max(high, bin);
        weight[bin] += w;
        weighted[bin] += w * v;
    }
    float Take(float total)
    {
        // The bins between the lowest and the highest used, in order (the
        // unused ones weigh nothing).
        float run = 0, result = 0;
        for (int b = low; b <= high; ++b) {
            run += weight[b];
            if (weight[b] > 0 && run >= total / 2) {
                result = weighted[b] / weight[b];
                break;
            }
        }
        std::fill(weight.begin() + low, weight.begin() + high + 1, 0.0f);
        std::fill(weighted.begin() + low, weighted.begin() + high + 1, 0.0f);
        return result;
    }
};

} // namespace

void WeightedMedian(DisparityMap *map, const StereoPicture &guide, const std::vector<uint8_t> *where, int radius,
                    int threads)
{
    // Every other pixel of the window: as good a median at a quarter of the work.
    const int step = 2;
    const int w = map->width, h = map->height;
    const std::vector<float> source = map->values;
    float low = INFINITY, high = -INFINITY;
    for (float v : source) {
        low = std::min(low, v);
        high = std::max(high, v);
    }
    if (!(low <= high)) return;
    const int bins = (int)(high - low) + 2;
    static const LikenessTable likeness(24.0f);
    // Every value's bin, worked out once.
    std::vector<int> binOf(source.size());
    for (size_t i = 0; i < source.size(); ++i) binOf[i] = (int)(source[i] - low);
    ForEachPiece(threads, h, 8, [&](int from, int to) {
        MedianBins m(bins);
        for (int y = from; y < to; ++y)
            for (int x = 0; x < w; ++x) {
                const size_t i = (size_t)y * w + x;
                if (where && !(*where)[i]) continue;
                const uint32_t centre = guide.pixels[i];
                float total = 0;
                m.Start();
                for (int ny = std::max(0, y - radius); ny <= std::min(h - 1, y + radius); ny += step)
                    for (int nx = std::max(0, x - radius); nx <= std::min(w - 1, x + radius); nx += step) {
                        const size_t j = (size_t)ny * w + nx;
                        const float wt = likeness.weight[ColourDistance(centre, guide.pixels[j])];
                        m.Add(binOf[j], source[j], wt);
                        total += wt;
                    }
                map->values[i] = m.Take(total);
            }
    });
}
