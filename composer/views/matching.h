// The stages of depth from a pair, shared by the files of this folder and
// their tests: grey and census codes, matching costs, semi-global
// aggregation, best matches, the left-right check, the background fill, the
// weighted median, and the working-scale resize.  Volumes hold `count`
// disparities per pixel, disparity minDisparity + k at index k, pixel by
// pixel in rows top first.
#ifndef ZUL_VIEWS_MATCHING_H
#define ZUL_VIEWS_MATCHING_H

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <vector>

#include "composer/views/stereo.h"

// work(begin, end) over [0, count) in pieces of `piece`, on up to `threads`
// threads (the caller's one of them).  The pieces are the same whatever the
// number of threads, so work that writes only its own piece's results gives
// the same output for any thread count.  What a piece throws is thrown
// again here.
void ForEachPiece(int threads, int count, int piece, const std::function<void(int, int)> &work);

// work(chunk, step) for every chunk in [0, chunks) and step in [0, steps),
// on up to `threads` threads: each after the chunk's step before it, the
// chunk on its left's same step and the chunk on its right's step before
// (a wavefront across neighbouring columns).  Work that writes only its own
// chunk's results, and reads its neighbours' only as that order allows,
// gives the same output for any thread count.  What work throws is thrown
// again here.
// stepDone(step), where given, runs once the last chunk has done the step,
// while the chunks go on with the steps after.
void ForEachWavefront(int threads, int chunks, int steps, const std::function<void(int, int)> &work,
                      const std::function<void(int)> &stepDone = nullptr);

// Always inlined: a caller compiled for a wider instruction set takes the
// callee with it.
#if defined(__GNUC__)
#define ZUL_ALWAYS_INLINE __attribute__((always_inline)) inline
#else
#define ZUL_ALWAYS_INLINE __forceinline
#endif

// The sum of the channels' differences of two 0x00RRGGBB words, 0..765.
inline int ColourDistance(uint32_t a, uint32_t b)
{
    return std::abs((int)((a >> 16) & 255) - (int)((b >> 16) & 255)) +
           std::abs((int)((a >> 8) & 255) - (int)((b >> 8) & 255)) + std::abs((int)(a & 255) - (int)(b & 255));
}

// Colour likeness weights, exp(-distance / sigma), by ColourDistance.
struct LikenessTable {
    float weight[766];
    explicit LikenessTable(float sigma)
    {
        for (int d = 0; d < 766; ++d) weight[d] = std::exp(-d / sigma);
    }
};

// Luma 0..255 of 0x00RRGGBB words.
void GreyOf(const StereoPicture &picture, std::vector<uint8_t> *grey, int threads);

// Bits set in v, in shifts and adds only (no population-count instruction
// on every processor the programs run on).
inline unsigned BitsSet(uint64_t v)
{
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0f0f0f0f0f0f0f0full;
    v += v >> 8;
    v += v >> 16;
    v += v >> 32;
    return (unsigned)(v & 127);
}

// The processor's population count where it has one (BitsSet otherwise),
// for functions compiled with ZUL_COUNT_TARGET, called only where
// HasCountInstruction().
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define ZUL_COUNT_TARGET __attribute__((target("popcnt")))
ZUL_COUNT_TARGET inline unsigned CountInstruction(uint64_t v) { return (unsigned)__builtin_popcountll(v); }
inline bool HasCountInstruction() { return __builtin_cpu_supports("popcnt"); }
#else
#define ZUL_COUNT_TARGET
inline unsigned CountInstruction(uint64_t v) { return BitsSet(v); }
inline bool HasCountInstruction() { return false; }
#endif

// Census codes of a 9 x 7 window: bit set where the neighbour is darker
// than the centre (borders repeat the edge pixels).
void CensusCodes(const uint8_t *grey, int width, int height, uint64_t *codes, int threads);

// Hamming distances of the codes, left pixel x against right pixel x - d;
// pairs that fall outside the right picture cost MATCH_OUTSIDE_COST.
// plain: count the bits in shifts and adds even where the processor could
// (the test of the faster way).
enum { MATCH_OUTSIDE_COST = 40 };
void MatchingCosts(const uint64_t *left, const uint64_t *right, int width, int height, int minDisparity, int count,
                   uint8_t *costs, int threads, bool plain = false);

// Penalties of the aggregation: small for a step of one disparity, large
// for a jump, the jump cheaper across a strong edge of the left picture.
struct SmoothnessPenalties {
    int small;
    int large;
    int edgeScale;   // grey difference at which the jump penalty halves
};
SmoothnessPenalties DefaultPenalties();

// Sums of the costs aggregated along 8 directions (horizontal, vertical and
// the two diagonals, both ways) into sums, and from them the best disparity
// of every left pixel into left and of every right pixel (right x against
// left x + d) into right, with a sub-pixel offset.  Left pixels whose best
// is not clearly below the best away from it are NAN; right pixels are NAN
// only where no left pixel meets them (the left-right check does the rest).
// plain: in the instructions every processor has, even where it has wider
// vectors (the test of the faster way).
void AggregateCosts(const uint8_t *costs, const uint8_t *grey, int width, int height, int minDisparity, int count,
                    const SmoothnessPenalties &penalties, uint16_t *sums, float *left, float *right, int threads,
                    bool plain = false);

// Where between its neighbours the best match lies, from the two lines
// through the best sum and its neighbours' (census costs grow about
// linearly away from the match): -0.5 .. 0.5.
inline float SubPixelOffset(unsigned before, unsigned best, unsigned after)
{
    const float rise = (float)(before > after ? before : after) - (float)best;
    return rise > 0 ? ((float)before - (float)after) / (2 * rise) : 0;
}

// NAN where a left value and the right value it points to differ by more
// than tolerance (both maps are checked, each against the other).
void CheckLeftRight(DisparityMap *left, DisparityMap *right, float tolerance, int threads);

// Small islands of similar disparity (under minPixels) set to NAN: they are
// mostly mismatches.
void RemoveSpeckles(DisparityMap *map, float step, int minPixels);

// Every NAN set from the background side: the farther (smaller) of the
// nearest values found along the row on either side.
void FillFromBackground(DisparityMap *map, int threads);

// A median of the neighbourhood (every other pixel of a square of
// 2 radius + 1) weighted by colour likeness to the centre, over the pixels
// where `where` is nonzero (all when null).
void WeightedMedian(DisparityMap *map, const StereoPicture &guide, const std::vector<uint8_t> *where, int radius,
                    int threads);

// The picture averaged down to width x height.
void ShrinkPicture(const StereoPicture &picture, int width, int height, std::vector<uint32_t> *out, int threads);

// A working-size map brought to the guide's size, values times `scale`,
// each pixel taking the weighted median of the nearby working-size values
// weighted by the likeness of the guide's colour to theirs (small guide).
void UpsampleGuided(const DisparityMap &small, const StereoPicture &smallGuide, const StereoPicture &guide,
                    float scale, DisparityMap *out, int threads);

// Raw maps (NAN where no match is distinct) of a pair at its own size over
// disparities minDisparity .. minDisparity + count - 1.
// workspace may be null.
struct DisparityWorkspace;
void MatchPair(const StereoPicture &l, const StereoPicture &r, int minDisparity, int count, int threads,
               DisparityWorkspace *workspace, DisparityMap *left, DisparityMap *right);

// The left-right check and speckle removal on both maps; returns the share
// of the left picture's pixels that passed.
float CheckMaps(DisparityMap *left, DisparityMap *right, int threads);

// Below this share of checked pixels the pictures do not match.
float MinMatchedShare();

// How many rows apart the pictures are (full-size rows), compared at a
// small size over the disparities given; 0 when they correspond (within
// about a row at 480 pixels wide) or too little matches to tell.
int RowsApart(const StereoPicture &left, const StereoPicture &right, int minDisparity, int maxDisparity,
              int threads);

// A pair surveyed at a small size: its disparity range (full-size pixels,
// with a margin) and how much of it matched; status DISPARITY_NOT_RECTIFIED
// with rowOffset (full-size rows) when the rows do not correspond, or
// DISPARITY_NO_MATCH.
struct RangeSurvey {
    int status;
    int minDisparity, maxDisparity;
    float matched;
    int rowOffset;
};
RangeSurvey SurveyRange(const StereoPicture &left, const StereoPicture &right, int threads,
                        DisparityWorkspace *workspace);

#endif
