// Semi-global aggregation: along each of 8 directions the path cost of a
// pixel is its matching cost plus the cheapest way to arrive from the
// previous pixel on the path (the same disparity, one step for a small
// penalty, any jump for a large one); the sums over the directions are the
// aggregated costs.  All in 16-bit integers, so the order in which the
// directions are added cannot change a sum.
//
// Two sweeps over the rows: down, the four paths that arrive from the left
// and from the row above (→ ↘ ↓ ↙) together, setting the sums; up, the four
// that arrive from the right and from the row below (← ↖ ↑ ↗), adding to
// them, after which a pixel's sums are final and its best disparity is
// taken.  Only the path costs of the previous row are kept.  Threads take
// chunks of columns in a wavefront, each chunk a row once its neighbours
// have done what it reads.
#include <algorithm>
#include <cmath>

#include "composer/views/matching.h"

namespace {

enum { PATH_FAR = 0x3fff, UNIQUENESS_PERCENT = 3, MIN_CHUNK_WIDTH = 24 };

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

// One path's step into a pixel: the previous pixel's costs (count + 2
// entries, [1 .. count] used, a PATH_FAR sentinel on either side so the
// one-step neighbours of the end disparities need no test; signed, as every
// x86 vector unit has a signed 16-bit minimum) and their least, the jump
// penalty, and where the pixel's costs go.  A path starts from a previous
// pixel of all zeros: its costs are then the matching costs.
struct PathStep {
    const int16_t *prev;
    int16_t least;
    int16_t large;
    int16_t *out;
};

// Four paths stepped into one pixel, their sum stored (or added to the sums
// when `adding`); leasts receives each path's smallest cost and then the
// smallest of the sums.
template <bool adding>
ZUL_ALWAYS_INLINE void StepFour(const uint8_t *__restrict c, int count, int16_t small, const PathStep *s,
                                uint16_t *__restrict sum, int16_t *leasts)
{
    const int16_t *__restrict p0 = s[0].prev, *__restrict p1 = s[1].prev;
    const int16_t *__restrict p2 = s[2].prev, *__restrict p3 = s[3].prev;
    int16_t *__restrict o0 = s[0].out + 1, *__restrict o1 = s[1].out + 1;
    int16_t *__restrict o2 = s[2].out + 1, *__restrict o3 = s[3].out + 1;
    const int16_t b0 = s[0].least, b1 = s[1].least, b2 = s[2].least, b3 = s[3].least;
    const int16_t j0 = (int16_t)(b0 + s[0].large), j1 = (int16_t)(b1 + s[1].large);
    const int16_t j2 = (int16_t)(b2 + s[2].large), j3 = (int16_t)(b3 + s[3].large);
    int16_t l0 = PATH_FAR, l1 = PATH_FAR, l2 = PATH_FAR, l3 = PATH_FAR, l4 = 0x7fff;
    // Nothing read is written in this loop (the compiler cannot tell).
#if defined(__GNUC__)
#pragma GCC ivdep
#endif
    for (int k = 0; k < count; ++k) {
        const int16_t ck = c[k];
        const int16_t v0 = std::min(std::min(p0[k + 1], (int16_t)(std::min(p0[k], p0[k + 2]) + small)), j0);
        const int16_t v1 = std::min(std::min(p1[k + 1], (int16_t)(std::min(p1[k], p1[k + 2]) + small)), j1);
        const int16_t v2 = std::min(std::min(p2[k + 1], (int16_t)(std::min(p2[k], p2[k + 2]) + small)), j2);
        const int16_t v3 = std::min(std::min(p3[k + 1], (int16_t)(std::min(p3[k], p3[k + 2]) + small)), j3);
        const int16_t n0 = (int16_t)(ck + v0 - b0), n1 = (int16_t)(ck + v1 - b1);
        const int16_t n2 = (int16_t)(ck + v2 - b2), n3 = (int16_t)(ck + v3 - b3);
        o0[k] = n0;
        o1[k] = n1;
        o2[k] = n2;
        o3[k] = n3;
        l0 = std::min(l0, n0);
        l1 = std::min(l1, n1);
        l2 = std::min(l2, n2);
        l3 = std::min(l3, n3);
        const uint16_t total = (uint16_t)((adding ? sum[k] : 0) + n0 + n1 + n2 + n3);
        sum[k] = total;
        l4 = std::min(l4, (int16_t)total);
    }
    leasts[0] = l0;
    leasts[1] = l1;
    leasts[2] = l2;
    leasts[3] = l3;
    leasts[4] = l4;
}

// The best disparity of a left pixel from its final sums, with its
// sub-pixel offset; NAN when another disparity, not beside it, costs nearly
// as little.
ZUL_ALWAYS_INLINE float BestLeftDisparity(const uint16_t *sums, int16_t least, const int16_t *index, int count,
                                          int minDisparity)
{
    // Where the least sum first is, then the least away from it: loops of
    // 16-bit minima over all the disparities, which the compiler vectorises
    // (the sums stay below 0x7fff, so signed minima do, and or-ing 0x7fff
    // into a sum takes it out).  index[k] is k.
    const int16_t *__restrict s = (const int16_t *)sums, *__restrict at = index;
    int16_t best = 0x7fff;
    for (int k = 0; k < count; ++k) best = std::min(best, (int16_t)(at[k] | (s[k] != least ? 0x7fff : 0)));
    const int16_t nearFrom = (int16_t)(best - 2), nearTo = (int16_t)(best + 2);
    int16_t second = 0x7fff;
    for (int k = 0; k < count; ++k)
        second = std::min(second, (int16_t)(s[k] | (at[k] > nearFrom && at[k] < nearTo ? 0x7fff : 0)));
    if (second != 0x7fff && (second - least) * 100 < least * UNIQUENESS_PERCENT) return NAN;
    const float offset = best > 0 && best < count - 1 ? SubPixelOffset(sums[best - 1], least, sums[best + 1]) : 0;
    return (float)(minDisparity + best) + offset;
}

// The best disparity of every right pixel of a row from the row's final
// sums.  Right x's least sum so far and its disparity index are met left
// pixel by left pixel, so the sums are read in the order they lie; kept
// from the right end (entry width - 1 - x), so that one left pixel's
// disparities meet them in order too.  least and found: width entries.
ZUL_ALWAYS_INLINE void BestRightRow(const uint16_t *row, int width, int minDisparity, int count, int16_t *least,
                                    int16_t *found, float *out)
{
    std::fill(least, least + width, (int16_t)0x7fff);
    std::fill(found, found + width, (int16_t)-1);
    for (int x = 0; x < width; ++x) {
        // Left x shows right x - d: inside for k in [x - minD - width + 1, x - minD].
        const int kFrom = std::max(0, x - minDisparity - width + 1);
        const int kTo = std::min(count, x - minDisparity + 1);
        const uint16_t *__restrict s = row + (size_t)x * count;
        int16_t *__restrict l = least + width - 1 - x + minDisparity;
        int16_t *__restrict f = found + width - 1 - x + minDisparity;
        for (int k = kFrom; k < kTo; ++k) {
            const int16_t v = (int16_t)s[k];
            const bool lower = v < l[k];
            l[k] = lower ? v : l[k];
            f[k] = lower ? (int16_t)k : f[k];
        }
    }
    for (int x = 0; x < width; ++x) {
        const int k = found[width - 1 - x];
        float value = NAN;
        if (k >= 0) {
            // The neighbours of the best: the same right pixel from the
            // left pixels beside, where they exist.
            const int xl = x + minDisparity + k;
            float offset = 0;
            if (k > 0 && k + 1 < count && xl + 1 < width && xl - 1 >= 0)
                offset = SubPixelOffset(row[(size_t)(xl - 1) * count + k - 1], row[(size_t)xl * count + k],
                                        row[(size_t)(xl + 1) * count + k + 1]);
            value = (float)(minDisparity + k) + offset;
        }
        out[x] = value;
    }
}

// Path costs kept between pixels: of a row for the three paths that come
// from the row before (two rows, by the parity of y); the horizontal path's
// at each chunk's last pixel, for the chunk after it (also by parity), and
// two pixels' worth inside each chunk; the all-zero start; and the
// disparity indices 0 .. count - 1.
struct PathStore {
    int width, count, stride;
    std::vector<int16_t> rows, rowLeasts, edges, edgeLeasts, inside, zero, index;

    PathStore(int w, int n, int chunks) : width(w), count(n), stride(n + 2)
    {
        rows.assign((size_t)3 * 2 * width * stride, PATH_FAR);
        rowLeasts.assign((size_t)3 * 2 * width, 0);
        edges.assign((size_t)chunks * 2 * stride, PATH_FAR);
        edgeLeasts.assign((size_t)chunks * 2, 0);
        inside.assign((size_t)chunks * 2 * stride, PATH_FAR);
        zero.assign(stride, 0);
        zero[0] = zero[count + 1] = PATH_FAR;
        for (int k = 0; k < count; ++k) index.push_back((int16_t)k);
    }
    int16_t *Row(int path, int y, int x) { return rows.data() + ((size_t)(path * 2 + (y & 1)) * width + x) * stride; }
    int16_t &RowLeast(int path, int y, int x) { return rowLeasts[(size_t)(path * 2 + (y & 1)) * width + x]; }
    int16_t *Edge(int chunk, int y) { return edges.data() + (size_t)(chunk * 2 + (y & 1)) * stride; }
    int16_t &EdgeLeast(int chunk, int y) { return edgeLeasts[(size_t)chunk * 2 + (y & 1)]; }
    int16_t *Inside(int chunk, int x) { return inside.data() + (size_t)(chunk * 2 + (x & 1)) * stride; }
};

struct Sweep {
    const uint8_t *costs, *grey;
    int width, height, count, minDisparity, chunks;
    const PenaltyTable *t;
    uint16_t *sums;
    float *left;
    PathStore *store;
    int ChunkStart(int c) const { return (int)((long long)c * width / chunks); }
};

// Row y of chunk c, going down (dir 1: the paths arrive from the left and
// from row y - 1, setting the sums) or up (dir -1: from the right and from
// row y + 1, adding to them and taking the best disparities).  The
// horizontal path comes from the chunk before in the sweep's direction,
// the others from row y - dir at x - dir, x and x + dir.
template <int dir>
ZUL_ALWAYS_INLINE void SweepChunkRow(const Sweep &s, int c, int y)
{
    PathStore &p = *s.store;
    const int w = s.width, from = s.ChunkStart(c), to = s.ChunkStart(c + 1);
    const int first = dir > 0 ? from : to - 1, end = dir > 0 ? to : from - 1;
    const int py = y - dir;
    const bool rowBefore = py >= 0 && py < s.height;
    const uint8_t *g = s.grey + (size_t)y * w, *gp = s.grey + (size_t)(rowBefore ? py : y) * w;
    const int16_t small = (int16_t)s.t->small;
    const bool entered = dir > 0 ? from > 0 : to < w;
    PathStep steps[4];
    steps[0].prev = entered ? p.Edge(c - dir, y) : p.zero.data();
    steps[0].least = entered ? p.EdgeLeast(c - dir, y) : 0;
    int16_t leasts[5] = {};
    for (int x = first; x != end; x += dir) {
        // Along the row.
        const int xp = x - dir;
        steps[0].large = (int16_t)(xp >= 0 && xp < w ? s.t->large[std::abs(g[x] - g[xp])] : 0);
        steps[0].out = x == end - dir ? p.Edge(c, y) : p.Inside(c, x);
        // From the row before, at x - dir, x, x + dir.
        for (int n = 0; n < 3; ++n) {
            const int px = x + (n - 1) * dir;
            PathStep &st = steps[n + 1];
            if (rowBefore && px >= 0 && px < w) {
                st.prev = p.Row(n, py, px);
                st.least = p.RowLeast(n, py, px);
                st.large = (int16_t)s.t->large[std::abs(g[x] - gp[px])];
            } else {
                st.prev = p.zero.data();
                st.least = 0;
                st.large = 0;
            }
            st.out = p.Row(n, y, x);
        }
        const size_t i = ((size_t)y * w + x) * s.count;
        StepFour<(dir < 0)>(s.costs + i, s.count, small, steps, s.sums + i, leasts);
        steps[0].prev = steps[0].out;
        steps[0].least = leasts[0];
        for (int n = 0; n < 3; ++n) p.RowLeast(n, y, x) = leasts[n + 1];
        if (dir < 0)
            s.left[(size_t)y * w + x] =
                BestLeftDisparity(s.sums + i, leasts[4], p.index.data(), s.count, s.minDisparity);
    }
    p.EdgeLeast(c, y) = leasts[0];
}

template <int dir>
void SweepChunkRowPlain(const Sweep &s, int c, int y)
{
    SweepChunkRow<dir>(s, c, y);
}

void BestRightRowPlain(const uint16_t *row, int width, int minDisparity, int count, int16_t *least, int16_t *found,
                       float *out)
{
    BestRightRow(row, width, minDisparity, count, least, found, out);
}

// The same in 256-bit vectors where the processor has them: sixteen
// disparities an instruction instead of eight.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
template <int dir>
__attribute__((target("avx2"))) void SweepChunkRowWide(const Sweep &s, int c, int y)
{
    SweepChunkRow<dir>(s, c, y);
}

__attribute__((target("avx2"))) void BestRightRowWide(const uint16_t *row, int width, int minDisparity, int count,
                                                      int16_t *least, int16_t *found, float *out)
{
    BestRightRow(row, width, minDisparity, count, least, found, out);
}

bool HasWideVectors() { return __builtin_cpu_supports("avx2"); }
#else
template <int dir>
void SweepChunkRowWide(const Sweep &s, int c, int y)
{
    SweepChunkRow<dir>(s, c, y);
}

void BestRightRowWide(const uint16_t *row, int width, int minDisparity, int count, int16_t *least, int16_t *found,
                      float *out)
{
    BestRightRow(row, width, minDisparity, count, least, found, out);
}

bool HasWideVectors() { return false; }
#endif

} // namespace

SmoothnessPenalties DefaultPenalties() { return {12, 96, 8}; }

void AggregateCosts(const uint8_t *costs, const uint8_t *grey, int width, int height, int minDisparity, int count,
                    const SmoothnessPenalties &penalties, uint16_t *sums, float *left, float *right, int threads,
                    bool plain)
{
    if (width <= 0 || height <= 0 || count <= 0) return;
    const PenaltyTable t = MakePenaltyTable(penalties);
    // A row takes two chunk steps on the way across (a chunk waits for its
    // left neighbour's row and for its right neighbour's row before, which
    // waited for it), so the threads keep busy only with more than two
    // chunks each: four, unless that makes them narrower than
    // MIN_CHUNK_WIDTH (the handing over would cost more than the work);
    // never more than the columns.
    const int wanted = std::max(2 * threads, std::min(4 * threads, width / MIN_CHUNK_WIDTH));
    const int chunks = threads > 1 ? std::min(width, wanted) : 1;
    PathStore store(width, count, chunks);
    const Sweep s = {costs, grey, width, height, count, minDisparity, chunks, &t, sums, left, &store};
    const bool wide = !plain && HasWideVectors();
    auto down = wide ? SweepChunkRowWide<1> : SweepChunkRowPlain<1>;
    auto up = wide ? SweepChunkRowWide<-1> : SweepChunkRowPlain<-1>;
    ForEachWavefront(threads, chunks, height, [&](int c, int y) { down(s, c, y); });
    auto bestRight = wide ? BestRightRowWide : BestRightRowPlain;
    // Up, the chunks from the right; a row is final once the leftmost chunk
    // has done it, and its right pixels' best is taken while the chunks go on.
    ForEachWavefront(
        threads, chunks, height, [&](int c, int n) { up(s, chunks - 1 - c, height - 1 - n); },
        [&](int n) {
            const int y = height - 1 - n;
            std::vector<int16_t> least(width), found(width);
            bestRight(sums + (size_t)y * width * count, width, minDisparity, count, least.data(), found.data(),
                      right + (size_t)y * width);
        });
}
