// Semi-global aggregation: along each of 8 directions the path cost of a
// pixel is its matching cost plus the cheapest way to arrive from the
// previous pixel on the path (the same disparity, one step for a small
// penalty, any jump for a large one); the sums over the directions are the
// aggregated costs.  All in 16-bit integers, so the order in which threads
// add their directions cannot change a sum.
#include <algorithm>

#include "composer/views/matching.h"

namespace {

enum { PATH_FAR = 0x3fff, LINE_BLOCK = 32 };

// A path's costs at one pixel, kept with a sentinel on either side so the
// one-step neighbours of the end disparities need no test.  Signed: every
// x86 vector unit has a signed 16-bit minimum, not all an unsigned one.
struct PathCosts {
    int16_t *cost;      // count + 2 entries, [1 .. count] used
    int16_t least;     // the smallest of them
};

// The jump penalty for each grey difference along the path.
struct PenaltyTable {
    uint16_t small;
    uint16_t large[256];
};

PenaltyTable MakePenaltyTable(const SmoothnessPenalties &p)
{
    PenaltyTable t;
    t.small = (uint16_t)p.small;
    for (int d = 0; d < 256; ++d) {
        int large = p.large * p.edgeScale / (p.edgeScale + d);
        t.large[d] = (uint16_t)std::max(large, p.small + 1);
    }
    return t;
}

// The first pixel of a path: its own costs, added to the sums (or setting
// them on the first pass).
void StartPath(const uint8_t *__restrict c, int count, PathCosts *out, uint16_t *__restrict sum, bool first)
{
    int16_t least = PATH_FAR;
    int16_t *__restrict o = out->cost + 1;
    for (int k = 0; k < count; ++k) {
        o[k] = c[k];
        least = std::min(least, o[k]);
        sum[k] = (uint16_t)((first ? 0 : sum[k]) + c[k]);
    }
    out->cost[0] = out->cost[count + 1] = PATH_FAR;
    out->least = least;
}

// The next pixel of a path from the previous one's costs.
template <bool first>
void StepPath(const uint8_t *__restrict c, int count, const PathCosts &prev, uint16_t small, uint16_t large,
              PathCosts *out, uint16_t *__restrict sum)
{
    const int16_t *__restrict p = prev.cost;
    int16_t *__restrict o = out->cost + 1;
    const int16_t jump = (int16_t)(prev.least + large), base = prev.least;
    int16_t least = PATH_FAR;
    for (int k = 0; k < count; ++k) {
        const int16_t step = (int16_t)(std::min(p[k], p[k + 2]) + small);
        const int16_t v = std::min(std::min(p[k + 1], step), jump);
        const int16_t cost = (int16_t)(c[k] + v - base);
        o[k] = cost;
        least = std::min(least, cost);
        sum[k] = (uint16_t)((first ? 0 : sum[k]) + cost);
    }
    out->cost[0] = out->cost[count + 1] = PATH_FAR;
    out->least = least;
}

// Both directions along every row; the first pass, so it sets the sums.
void AggregateRows(const uint8_t *costs, const uint8_t *grey, int width, int count, const PenaltyTable &t,
                   uint16_t *sums, int from, int to)
{
    std::vector<int16_t> buffers(2 * (size_t)(count + 2));
    PathCosts a = {buffers.data(), 0}, b = {buffers.data() + count + 2, 0};
    for (int y = from; y < to; ++y) {
        const size_t row = (size_t)y * width;
        const uint8_t *g = grey + row;
        StartPath(costs + row * count, count, &a, sums + row * count, true);
        for (int x = 1; x < width; ++x) {
            const size_t i = (row + x) * count;
            StepPath<true>(costs + i, count, a, t.small, t.large[std::abs(g[x] - g[x - 1])], &b, sums + i);
            std::swap(a, b);
        }
        StartPath(costs + (row + width - 1) * count, count, &a, sums + (row + width - 1) * count, false);
        for (int x = width - 2; x >= 0; --x) {
            const size_t i = (row + x) * count;
            StepPath<false>(costs + i, count, a, t.small, t.large[std::abs(g[x] - g[x + 1])], &b, sums + i);
            std::swap(a, b);
        }
    }
}

// Lines of slope dx per row (0 vertical, +1 or -1 diagonal), line c holding
// the pixels x - dx * y = c + first.  A block of neighbouring lines is swept
// down and then up, each row's pixels of the block lying side by side.
struct LineSweep {
    const uint8_t *costs, *grey;
    int width, height, count, dx;
    const PenaltyTable *t;
    uint16_t *sums;
    int first;   // the smallest x - dx * y
};

void SweepBlock(const LineSweep &s, int from, int to, int down, std::vector<int16_t> &store)
{
    const int lines = to - from, stride = s.count + 2;
    PathCosts *prev = nullptr;
    std::vector<PathCosts> sets(2 * (size_t)lines);
    for (int l = 0; l < 2 * lines; ++l) sets[l] = {store.data() + (size_t)l * stride, 0};
    PathCosts *setA = sets.data(), *setB = sets.data() + lines;
    // Along the sweep the previous pixel of (x, y) is (x - step, y - down).
    const int step = down * s.dx;
    for (int n = 0; n < s.height; ++n) {
        const int y = down > 0 ? n : s.height - 1 - n;
        const int shift = s.dx * y + s.first;
        const int xFrom = std::max(0, from + shift), xTo = std::min(s.width, to + shift);
        const uint8_t *g = s.grey + (size_t)y * s.width;
        for (int x = xFrom; x < xTo; ++x) {
            const int l = x - shift - from;
            const size_t i = ((size_t)y * s.width + x) * s.count;
            const int px = x - step, py = y - down;
            if (prev && px >= 0 && px < s.width && py >= 0 && py < s.height) {
                const int dg = std::abs(g[x] - s.grey[(size_t)py * s.width + px]);
                StepPath<false>(s.costs + i, s.count, prev[l], s.t->small, s.t->large[dg], &setB[l], s.sums + i);
            } else {
                StartPath(s.costs + i, s.count, &setB[l], s.sums + i, false);
            }
        }
        std::swap(setA, setB);
        prev = setA;
    }
}

} // namespace

SmoothnessPenalties DefaultPenalties() { return {12, 96, 8}; }

void AggregateCosts(const uint8_t *costs, const uint8_t *grey, int width, int height, int count,
                    const SmoothnessPenalties &penalties, uint16_t *sums, int threads)
{
    const PenaltyTable t = MakePenaltyTable(penalties);
    ForEachPiece(threads, height, 4, [&](int from, int to) {
        AggregateRows(costs, grey, width, count, t, sums, from, to);
    });
    for (int dx = -1; dx <= 1; ++dx) {
        LineSweep s = {costs, grey, width, height, count, dx, &t, sums, dx > 0 ? -(height - 1) : 0};
        const int lines = width + std::abs(dx) * (height - 1);
        ForEachPiece(threads, lines, LINE_BLOCK, [&](int from, int to) {
            std::vector<int16_t> store(2 * (size_t)(to - from) * (count + 2));
            SweepBlock(s, from, to, 1, store);
            SweepBlock(s, from, to, -1, store);
        });
    }
}
