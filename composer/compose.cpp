// Resample, view table and composition of the lenticular composer.
//
// Both inner loops work on the pixel memory directly with the bounds rules of
// ZUL_GetPixel / ZUL_PutPixel (reads outside an image give 0, writes outside
// are dropped, an image that is not open reads as empty and takes no writes).
// The selections of the current image that pixel-by-pixel access would make
// are replayed at the end, so ZUL_CurrentImage and ZUL_ImageHistory end as
// they would, and the last write goes through ZUL_PutPixel for the pen.
#include "composer/compose.h"
#include "composer/interleave.h"
#include "composer/slotpixels.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__) || defined(_M_X64) || defined(__i386__) || (defined(_M_IX86_FP) && _M_IX86_FP >= 2)
#define COMPOSER_SSE2 1
#endif

// The view table and the resample ratios are double-precision arithmetic;
// keep it out of the x87 unit, whose wider registers would round differently.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif
#ifdef COMPOSER_SSE2
#include <emmintrin.h>
#endif
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define COMPOSER_AVX2 1
#include <immintrin.h>
#endif

namespace {

// The views the composition reads (BuildComposeViews), with room behind for
// the wide loads; grown to the entries of the widest composition so far.
int *ViewTable;
int ViewTableCapacity;
// The work row's samples of one row group, indexed by sub-pixel column from
// entry 4 on; the zero entries in front stand for columns -2 and -1, and the
// room behind takes the overrun of the wide copies and stores.
unsigned *GroupSamples;
int GroupSamplesCapacity;
const int kSamplesOffset = SAMPLES_OFFSET;
const int kBufferSlack = 32;

// Runs of equal view in the view table: run r covers table entries
// RunStart[r] .. RunStart[r + 1] - 1, all of view RunView[r].
int *RunStart;
int *RunView;
int RunCount;

// Grows a buffer of `count` elements; 0 when the memory is there.
template <typename T>
int Reserve(T **buffer, int *capacity, int count)
{
    if (count <= *capacity) return 0;
    T *grown = static_cast<T *>(std::realloc(*buffer, sizeof(T) * (size_t)count));
    if (!grown) return 1;
    *buffer = grown;
    *capacity = count;
    return 0;
}

// The view table, run and line buffers for `entries` view entries and a
// Width of `width`; 0 when they are there.
int ReserveComposeBuffers(int entries, int width)
{
    static int runCapacity, runViewCapacity;
    if (Reserve(&ViewTable, &ViewTableCapacity, entries + kBufferSlack)) return 1;
    if (Reserve(&RunStart, &runCapacity, entries + 1) || Reserve(&RunView, &runViewCapacity, entries + 1)) return 1;
    return Reserve(&GroupSamples, &GroupSamplesCapacity, kSamplesOffset + 3 * width + 2 + kBufferSlack);
}

// Source column of every work column of the resample, reused for each row.
int *SourceColumns;
int SourceColumnsCapacity;

// Replays the last selections of a run of `count` repetitions of the pattern
// (first, second), each selected only when its slot is open: enough of them
// (at most 9) to leave the current image and its 8-entry history exactly as
// the whole run of selections would.
void ReplaySelections(long long count, int first, int second)
{
    int pattern[2];
    int period = 0;
    if (ImageSlotOpen(first)) pattern[period++] = first;
    if (ImageSlotOpen(second)) pattern[period++] = second;
    if (period == 0 || count <= 0) return;
    long long total = count * period;
    long long start = total > 9 ? total - 9 : 0;
    for (long long i = start; i < total; ++i) ComposerCalls.selectImage(pattern[i % period]);
}

// Grows the source column buffer; 0 when the memory is there.
int ReserveSourceColumns(int count)
{
    if (count <= SourceColumnsCapacity) return 0;
    int *grown = static_cast<int *>(std::realloc(SourceColumns, sizeof(int) * (size_t)count));
    if (!grown) return 1;
    SourceColumns = grown;
    SourceColumnsCapacity = count;
    return 0;
}

// Work columns from..count-1 of one work row from one source row, 32-bit to
// 32-bit.
void ResampleRow32(const SlotPixels &src, int sy, unsigned *out, int from, int count)
{
    if ((unsigned)sy >= (unsigned)src.height) {
        std::memset(out + from, 0, sizeof(unsigned) * (size_t)(count - from));
        return;
    }
    const unsigned *row = src.p32 + (size_t)sy * (size_t)src.width;
    const unsigned limit = (unsigned)src.width;
    const int *columns = SourceColumns;
    for (int x = from; x < count; ++x) {
        unsigned sx = (unsigned)columns[x];
        out[x] = sx < limit ? row[sx] : 0u;
    }
}

#ifdef COMPOSER_AVX2
// Blocks of eight work columns whose source columns lie within eight
// consecutive source columns (always so when the work image is wider than
// the picture): one load of the source row and one permutation give the
// block.  BlockFirst is the block's first source column, or -1 when the block
// needs the plain loop; BlockLanes the offsets of its eight columns.
int *BlockFirst;
int *BlockLanes;
int BlockCapacity;

int PrepareResampleBlocks(int columns, int sourceWidth)
{
    int blocks = columns / 8;
    if (blocks > BlockCapacity) {
        int *first = static_cast<int *>(std::realloc(BlockFirst, sizeof(int) * (size_t)blocks));
        if (!first) return 0;
        BlockFirst = first;
        int *lanes = static_cast<int *>(std::realloc(BlockLanes, sizeof(int) * 8 * (size_t)blocks));
        if (!lanes) return 0;
        BlockLanes = lanes;
        BlockCapacity = blocks;
    }
    for (int b = 0; b < blocks; ++b) {
        const int *c = SourceColumns + 8 * b;
        int first = c[0], ok = first >= 0;
        for (int i = 0; i < 8 && ok; ++i) ok = c[i] >= first && c[i] - first < 8 && c[i] < sourceWidth;
        BlockFirst[b] = ok ? first : -1;
        for (int i = 0; i < 8; ++i) BlockLanes[8 * b + i] = ok ? c[i] - first : 0;
    }
    return blocks;
}

// One work row from source row sy; returns the first column not written.
// A block's load may reach seven words past its last source column, into the
// next row; where that would leave the image the plain loop takes over.
__attribute__((target("avx2"))) int ResampleRowAvx2(const SlotPixels &src, int sy, unsigned *out, int blocks)
{
    const unsigned *row = src.p32 + (size_t)sy * (size_t)src.width;
    // Words of the image from the row's start on: the loads must stay within.
    const size_t room = (size_t)(src.height - sy) * (size_t)src.width;
    int b = 0;
    for (; b < blocks; ++b) {
        int first = BlockFirst[b];
        if (first < 0 || (size_t)first + 8 > room) break;
        __m256i pixels = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + first));
        __m256i lanes = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(BlockLanes + 8 * b));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(out + 8 * b), _mm256_permutevar8x32_epi32(pixels, lanes));
    }
    return 8 * b;
}
#endif

// The general case (8-bit images, or no room for the column buffer).
void ResampleGeneric(const SlotPixels &src, const SlotPixels &dst, int rows, int columns,
                     double horizontalRatio, double verticalRatio, int haveColumns)
{
    for (int y = 0; y < rows; ++y) {
        int sy = SourceRowOf(y, verticalRatio);
        for (int x = 0; x < columns; ++x) {
            int sx = haveColumns ? SourceColumns[x] : SourceColumnOf(x, horizontalRatio);
            WriteSlotPixel(dst, x, y, ReadSlotPixel(src, sx, sy));
        }
    }
}

// The work image by area average (AA set).
void ResampleAreaAverage(const SlotPixels &src, const SlotPixels &dst, int rows, int columns)
{
    auto read = [&src](long long sx, long long sy) -> unsigned {
        return sx > INT_MAX || sy > INT_MAX ? 0u : ReadSlotPixel(src, (int)sx, (int)sy);
    };
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < columns; ++x)
            WriteSlotPixel(dst, x, y, AreaAveragePixel(read, x, y, Composer.subImageWidth, Composer.sourceHeight,
                                                       Composer.width, Composer.height));
}

// Samples of one row group: for every sub-pixel column l the work pixel at
// column l + 3 x Width x view(l) of work row k.
void GatherGroupSamples(const SlotPixels &work, int k, int width, const int *views, unsigned *samples)
{
    const int columns = 3 * width;
    if ((unsigned)k >= (unsigned)work.height) {
        std::memset(samples, 0, sizeof(unsigned) * (size_t)columns);
        return;
    }
    if (work.bits == 32) {
        const unsigned *row = work.p32 + (size_t)k * (size_t)work.width;
        const unsigned limit = (unsigned)work.width;
        for (int l = 0; l < columns; ++l) {
            unsigned column = (unsigned)(l + columns * views[l]);
            samples[l] = column < limit ? row[column] : 0u;
        }
        return;
    }
    for (int l = 0; l < columns; ++l) samples[l] = ReadSlotPixel(work, l + columns * views[l], k);
}

// Splits the first `entries` entries of the view table into runs.
void BuildViewRuns(int entries)
{
    RunCount = 0;
    for (int m = 0; m < entries; ++m) {
        if (m == 0 || ViewTable[m] != ViewTable[m - 1]) {
            RunStart[RunCount] = m;
            RunView[RunCount] = ViewTable[m];
            ++RunCount;
        }
    }
    RunStart[RunCount] = entries;
}

// 1 when every view of the runs lies wholly inside the work row or wholly
// beyond it, so the run copies need no per-column bounds check.
int RunsFitWorkImage(const SlotPixels &work, int width)
{
    if (work.bits != 32) return 0;
    const long long span = 3LL * width;
    for (int r = 0; r < RunCount; ++r) {
        long long first = span * RunView[r];
        if (first < work.width && first + span > work.width) return 0;
    }
    return 1;
}

// The samples of a row group copied run by run: inside a run the work
// columns are consecutive.  Copies go four words at a time and may run past
// the end of a run by up to eleven words, which the next run overwrites; the
// caller makes sure the reads stay inside the image (CopyReadsStayInside).
void CopyGroupRuns(const SlotPixels &work, int k, int width, int base, unsigned *samples)
{
    const int columns = 3 * width;
    const unsigned *row = work.p32 + (size_t)k * (size_t)work.width;
    int r = 0;
    // Runs are few; find the first one that reaches past base.
    int lo = 0, hi = RunCount - 1;
    while (lo < hi) {
        int mid = (lo + hi + 1) / 2;
        if (RunStart[mid] <= base) lo = mid;
        else hi = mid - 1;
    }
    for (r = lo; r < RunCount && RunStart[r] < base + columns; ++r) {
        int l0 = RunStart[r] - base;
        int l1 = RunStart[r + 1] - base;
        if (l0 < 0) l0 = 0;
        if (l1 > columns) l1 = columns;
        long long first = (long long)columns * RunView[r];
        if (first >= work.width) {
            for (int l = l0; l < l1; ++l) samples[l] = 0;
            continue;
        }
        const unsigned *src = row + first;
#ifdef COMPOSER_SSE2
        if (ComposerLoopLevel == COMPOSER_LOOPS_PLAIN) {
            for (int l = l0; l < l1; ++l) samples[l] = src[l];
            continue;
        }
        // Twelve words per step: most runs take one step, so the loop's
        // branch is predictable.
        int l = l0;
        do {
            __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + l));
            __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + l + 4));
            __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + l + 8));
            _mm_storeu_si128(reinterpret_cast<__m128i *>(samples + l), a);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(samples + l + 4), b);
            _mm_storeu_si128(reinterpret_cast<__m128i *>(samples + l + 8), c);
            l += 12;
        } while (l < l1);
#else
        for (int l = l0; l < l1; ++l) samples[l] = src[l];
#endif
    }
}

#ifdef COMPOSER_SSE2
#define COMPOSER_SHUFFLE(a, b, sel) \
    _mm_castps_si128(_mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), sel))

// The three output rows of a row group, four pixels at a time: the twelve
// samples of four pixels are split into the samples of their red (a), green
// (b) and blue (c) sub-pixels; rows k + 1 and k + 2 take their red and green
// from one pixel further left.  Returns the first pixel not written.
int WriteGroupRowsWide(unsigned *row0, unsigned *row1, unsigned *row2, int width, const unsigned *samples)
{
    const __m128i red = _mm_set1_epi32(0xFF0000), green = _mm_set1_epi32(0x00FF00), blue = _mm_set1_epi32(0x0000FF);
    __m128i lastB = _mm_setzero_si128(), lastC = _mm_setzero_si128();
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const unsigned *q = samples + 3 * x;
        __m128i v0 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q));
        __m128i v1 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 4));
        __m128i v2 = _mm_loadu_si128(reinterpret_cast<const __m128i *>(q + 8));
        __m128i ya = COMPOSER_SHUFFLE(v1, v2, _MM_SHUFFLE(0, 1, 0, 2));
        __m128i a = COMPOSER_SHUFFLE(v0, ya, _MM_SHUFFLE(2, 0, 3, 0));
        __m128i xb = COMPOSER_SHUFFLE(v0, v1, _MM_SHUFFLE(0, 0, 0, 1));
        __m128i yb = COMPOSER_SHUFFLE(v1, v2, _MM_SHUFFLE(0, 2, 0, 3));
        __m128i b = COMPOSER_SHUFFLE(xb, yb, _MM_SHUFFLE(2, 0, 2, 0));
        __m128i xc = COMPOSER_SHUFFLE(v0, v1, _MM_SHUFFLE(0, 1, 0, 2));
        __m128i c = COMPOSER_SHUFFLE(xc, v2, _MM_SHUFFLE(3, 0, 2, 0));
        __m128i prevC = _mm_or_si128(_mm_slli_si128(c, 4), _mm_srli_si128(lastC, 12));
        __m128i prevB = _mm_or_si128(_mm_slli_si128(b, 4), _mm_srli_si128(lastB, 12));
        if (x == 0) {
            // Columns -1 and -2 are zero.
            prevC = _mm_slli_si128(c, 4);
            prevB = _mm_slli_si128(b, 4);
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row0 + x),
                         _mm_or_si128(_mm_or_si128(_mm_and_si128(a, red), _mm_and_si128(b, green)), _mm_and_si128(c, blue)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row1 + x),
                         _mm_or_si128(_mm_or_si128(_mm_and_si128(prevC, red), _mm_and_si128(a, green)), _mm_and_si128(b, blue)));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(row2 + x),
                         _mm_or_si128(_mm_or_si128(_mm_and_si128(prevB, red), _mm_and_si128(prevC, green)), _mm_and_si128(a, blue)));
        lastB = b;
        lastC = c;
    }
    return x;
}
#endif

#ifdef COMPOSER_AVX2
// Eight pixels of the three rows of a row group from their 24 samples
// v0, v1, v2 (in sub-pixel order).  Each of the red, green and blue sample
// sets of eight pixels lies in distinct lanes of the three vectors, so two
// blends gather it and one permutation puts it in pixel order.  lastB and
// lastC carry the previous eight pixels' green and blue samples, rotated, for
// the rows that read one pixel further left.
__attribute__((target("avx2"), always_inline)) inline void StoreEightGroupPixels(__m256i v0, __m256i v1, __m256i v2,
                                                                                __m256i &lastB, __m256i &lastC,
                                                                                unsigned *row0, unsigned *row1,
                                                                                unsigned *row2)
{
    const __m256i red = _mm256_set1_epi32(0xFF0000), green = _mm256_set1_epi32(0x00FF00);
    const __m256i blue = _mm256_set1_epi32(0x0000FF);
    const __m256i orderA = _mm256_setr_epi32(0, 3, 6, 1, 4, 7, 2, 5);
    const __m256i orderB = _mm256_setr_epi32(1, 4, 7, 2, 5, 0, 3, 6);
    const __m256i orderC = _mm256_setr_epi32(2, 5, 0, 3, 6, 1, 4, 7);
    const __m256i rotate = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    // a: samples 0, 3, .., 21 in lanes 0 3 6 of v0, 1 4 7 of v1, 2 5 of v2.
    __m256i a = _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x92), v2, 0x24), orderA);
    // b: 1, 4, .., 22 in lanes 1 4 7 of v0, 2 5 of v1, 0 3 6 of v2.
    __m256i b = _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x24), v2, 0x49), orderB);
    // c: 2, 5, .., 23 in lanes 2 5 of v0, 0 3 6 of v1, 1 4 7 of v2.
    __m256i c = _mm256_permutevar8x32_epi32(_mm256_blend_epi32(_mm256_blend_epi32(v0, v1, 0x49), v2, 0x92), orderC);
    // One pixel to the left: lane 0 from the previous eight pixels.
    __m256i rotatedB = _mm256_permutevar8x32_epi32(b, rotate);
    __m256i rotatedC = _mm256_permutevar8x32_epi32(c, rotate);
    __m256i prevB = _mm256_blend_epi32(rotatedB, lastB, 0x01);
    __m256i prevC = _mm256_blend_epi32(rotatedC, lastC, 0x01);
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(row0),
                        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(a, red), _mm256_and_si256(b, green)),
                                        _mm256_and_si256(c, blue)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(row1),
                        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(prevC, red), _mm256_and_si256(a, green)),
                                        _mm256_and_si256(b, blue)));
    _mm256_storeu_si256(reinterpret_cast<__m256i *>(row2),
                        _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(prevB, red), _mm256_and_si256(prevC, green)),
                                        _mm256_and_si256(a, blue)));
    lastB = rotatedB;
    lastC = rotatedC;
}

// The three rows of a row group from the samples buffer, eight pixels at a
// time; returns the first pixel not written.
__attribute__((target("avx2"))) int WriteGroupRowsAvx2(unsigned *row0, unsigned *row1, unsigned *row2, int width,
                                                      const unsigned *samples)
{
    __m256i lastB = _mm256_setzero_si256(), lastC = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const unsigned *q = samples + 3 * x;
        StoreEightGroupPixels(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(q)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 8)),
                              _mm256_loadu_si256(reinterpret_cast<const __m256i *>(q + 16)), lastB, lastC, row0 + x,
                              row1 + x, row2 + x);
    }
    return x;
}
#endif

#ifdef COMPOSER_AVX2
// Views that lie wholly inside the work row, when the blend below can take
// them all (views beyond the row read as black); 0 when it cannot.
int BlendablePlanes(const SlotPixels &work, int width, int viewNum)
{
    int planes = work.width / (3 * width);
    if (planes > viewNum) planes = viewNum;
    return planes >= 1 && planes <= 4 ? planes : 0;
}

// The samples of a row group eight at a time: each view's columns of the
// work row are taken where the view table names that view.  Reads run up to
// seven words past the last view's last column (CopyReadsStayInside).
__attribute__((target("avx2"))) void BlendGroupSamplesAvx2(const SlotPixels &work, int k, int width, int base,
                                                          int planes, unsigned *samples)
{
    const int columns = 3 * width;
    const unsigned *row = work.p32 + (size_t)k * (size_t)work.width;
    const __m256i view1 = _mm256_set1_epi32(1), view2 = _mm256_set1_epi32(2), view3 = _mm256_set1_epi32(3);
    for (int l = 0; l < columns; l += 8) {
        __m256i views = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(ViewTable + base + l));
        __m256i picked = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + l)),
                                          _mm256_cmpeq_epi32(views, _mm256_setzero_si256()));
        if (planes > 1)
            picked = _mm256_or_si256(picked, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + columns + l)),
                                                              _mm256_cmpeq_epi32(views, view1)));
        if (planes > 2)
            picked = _mm256_or_si256(picked, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + 2 * columns + l)),
                                                              _mm256_cmpeq_epi32(views, view2)));
        if (planes > 3)
            picked = _mm256_or_si256(picked, _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(row + 3 * columns + l)),
                                                              _mm256_cmpeq_epi32(views, view3)));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(samples + l), picked);
    }
}
#endif

#ifdef COMPOSER_AVX2
// Eight samples of a row group: the work pixels of `Planes` views at the
// same sub-pixel columns (`columns` words apart), each taken where `views`
// names its view; views beyond the planes give 0.
template <int Planes>
__attribute__((target("avx2"), always_inline)) inline __m256i PickEightSamples(const unsigned *pixels, int columns,
                                                                              const int *views)
{
    const __m256i view = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(views));
    __m256i picked = _mm256_and_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels)),
                                      _mm256_cmpeq_epi32(view, _mm256_setzero_si256()));
    for (int p = 1; p < Planes; ++p) {
        const __m256i plane = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(pixels + (size_t)p * columns));
        picked = _mm256_or_si256(picked, _mm256_and_si256(plane, _mm256_cmpeq_epi32(view, _mm256_set1_epi32(p))));
    }
    return picked;
}

// The three rows of a row group straight from work row `pixels`, eight
// pixels at a time, without the samples buffer; returns the first pixel not
// written.  Reads stay inside the first `Planes` views of the row.
template <int Planes>
__attribute__((target("avx2"))) int ComposeGroupDirectAvx2(const unsigned *pixels, int width, const int *views,
                                                          unsigned *row0, unsigned *row1, unsigned *row2)
{
    const int columns = 3 * width;
    __m256i lastB = _mm256_setzero_si256(), lastC = _mm256_setzero_si256();
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const int l = 3 * x;
        const __m256i v0 = PickEightSamples<Planes>(pixels + l, columns, views + l);
        const __m256i v1 = PickEightSamples<Planes>(pixels + l + 8, columns, views + l + 8);
        const __m256i v2 = PickEightSamples<Planes>(pixels + l + 16, columns, views + l + 16);
        StoreEightGroupPixels(v0, v1, v2, lastB, lastC, row0 + x, row1 + x, row2 + x);
    }
    return x;
}
#endif

// The three rows of row group k composed directly from the work row, when
// the views can be blended and all three rows lie in a 32-bit output at
// least Width wide; 0 when the caller must take the samples buffer path.
int ComposeGroupDirect(const SlotPixels &work, const SlotPixels &out, int k, int width, int base, int planes,
                       unsigned *samples)
{
#ifdef COMPOSER_AVX2
    if (!planes || out.bits != 32 || out.width < width || k + 2 >= out.height || k >= work.height) return 0;
    const int columns = 3 * width;
    const unsigned *pixels = work.p32 + (size_t)k * (size_t)work.width;
    const int *views = ViewTable + base;
    unsigned *row0 = out.p32 + (size_t)k * (size_t)out.width;
    unsigned *row1 = row0 + out.width, *row2 = row1 + out.width;
    int done = 0;
    switch (planes) {
    case 1: done = ComposeGroupDirectAvx2<1>(pixels, width, views, row0, row1, row2); break;
    case 2: done = ComposeGroupDirectAvx2<2>(pixels, width, views, row0, row1, row2); break;
    case 3: done = ComposeGroupDirectAvx2<3>(pixels, width, views, row0, row1, row2); break;
    default: done = ComposeGroupDirectAvx2<4>(pixels, width, views, row0, row1, row2); break;
    }
    if (done == width) return 1;
    // The last width mod 8 pixels read samples from two columns before
    // their first one on.
    const unsigned limit = (unsigned)work.width;
    for (int l = 3 * done - 2 < 0 ? 0 : 3 * done - 2; l < columns; ++l) {
        unsigned column = (unsigned)(l + columns * views[l]);
        samples[l] = column < limit ? pixels[column] : 0u;
    }
    for (int s = 0; s < 3; ++s)
        for (int x = done; x < width; ++x) row0[(size_t)s * out.width + x] = GroupPixel(samples, x, s);
    return 1;
#else
    return 0;
#endif
}

inline void BlendGroupSamples(const SlotPixels &work, int k, int width, int base, int planes, unsigned *samples)
{
#ifdef COMPOSER_AVX2
    BlendGroupSamplesAvx2(work, k, width, base, planes, samples);
#endif
}

// 1 when the run copies of work row k, which read up to eleven words past a
// view's last column, stay inside the image's pixel memory.
int CopyReadsStayInside(const SlotPixels &work, int k)
{
    return (size_t)(k + 1) * (size_t)work.width + 12 <= (size_t)work.width * (size_t)work.height;
}

// Writes the three output rows of a row group.
void WriteGroupRows(const SlotPixels &out, int k, int width, const unsigned *samples)
{
#ifdef COMPOSER_SSE2
    if (ComposerLoopLevel != COMPOSER_LOOPS_PLAIN && out.bits == 32 && out.width >= width && k + 2 < out.height) {
        unsigned *row0 = out.p32 + (size_t)k * (size_t)out.width;
        unsigned *row1 = row0 + out.width, *row2 = row1 + out.width;
        int done;
#ifdef COMPOSER_AVX2
        if (ComposerLoopLevel == COMPOSER_LOOPS_AVX2) done = WriteGroupRowsAvx2(row0, row1, row2, width, samples);
        else
#endif
            done = WriteGroupRowsWide(row0, row1, row2, width, samples);
        for (int s = 0; s < 3; ++s)
            for (int x = done; x < width; ++x) row0[(size_t)s * out.width + x] = GroupPixel(samples, x, s);
        return;
    }
#endif
    for (int s = 0; s < 3; ++s) {
        int y = k + s;
        if ((unsigned)y >= (unsigned)out.height) continue;
        int count = width < out.width ? width : out.width;
        if (out.bits == 32) {
            unsigned *row = out.p32 + (size_t)y * (size_t)out.width;
            for (int x = 0; x < count; ++x) row[x] = GroupPixel(samples, x, s);
        } else {
            for (int x = 0; x < count; ++x) WriteSlotPixel(out, x, y, GroupPixel(samples, x, s));
        }
    }
}

// The first `entries` entries of the view table, run by run: while acc
// stays the same, column j steps exactly when j >= floor(acc) (acc < j + 1
// for an integer j), so each run of one view is found with one floor and
// filled at once.  A NaN or a floor beyond the table ends the steps.
void BuildViewTablePrefix(double pitch, int viewNum, int *table, int entries)
{
    const double dt = pitch / viewNum;
    double acc = dt;
    int v = 0;
    int j = 0;
    while (j < entries) {
        const double f = std::floor(acc);
        const int stepAt = f < (double)entries ? (f > (double)j ? (int)f : j) : entries;
        for (; j < stepAt; ++j) table[j] = v;
        if (j == entries) break;
        table[j++] = v;
        acc += dt;
        ++v;
        if (v == viewNum) v = 0;
    }
}

void PrintParameters(double dt)
{
    ComposerCalls.clearTextWindow();
    PrintParameterLines(dt);
}

} // namespace

// The printout lines of a composition: the four of every composition, then
// one for each of reverse, pos, gap and AA that is not at its default.
void PrintParameterLines(double dt)
{
    char line[400];
    std::snprintf(line, sizeof line, "pitch: %f\n", Composer.pitch);
    ComposerCalls.print(line);
    std::snprintf(line, sizeof line, "dt: %f\n", dt);
    ComposerCalls.print(line);
    std::snprintf(line, sizeof line, "pic_num: %d\n", Composer.picNum);
    ComposerCalls.print(line);
    std::snprintf(line, sizeof line, "view_num: %d\n", Composer.viewNum);
    ComposerCalls.print(line);
    if (Composer.reverse) ComposerCalls.print("reverse: 1\n");
    if (Composer.pos != 0) {
        std::snprintf(line, sizeof line, "pos: %d\n", Composer.pos);
        ComposerCalls.print(line);
    }
    if (Composer.gap != 0) {
        std::snprintf(line, sizeof line, "gap: %d\n", Composer.gap);
        ComposerCalls.print(line);
    }
    if (Composer.aa) ComposerCalls.print("AA: 1\n");
}

namespace {

// Takes the sub-image width and source height from the source image.
void TakeSourceSize()
{
    if (!ImageSlotOpen(SOURCE_SLOT)) return;
    Composer.subImageWidth = ZUL_ImageSlots[SOURCE_SLOT].width / Composer.picNum;
    Composer.sourceHeight = ZUL_ImageSlots[SOURCE_SLOT].height;
}

// Gives the work image its size for the current parameters.  A size that
// cannot be asked for leaves no work image, as a failed resize does.
void ResizeWorkImage()
{
    long long width = WorkImageWidth(Composer.picNum, Composer.width);
    if (!WorkImageSizeUsable(width, Composer.height)) {
        if (ImageSlotOpen(WORK_SLOT)) ComposerCalls.destroyImage(WORK_SLOT);
        return;
    }
    ComposerCalls.resizeImage(WORK_SLOT, (int)width, Composer.height);
}

} // namespace

int ComposerLoopLevel = -1;

int ComposerBestLoopLevel()
{
#ifdef COMPOSER_AVX2
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return COMPOSER_LOOPS_AVX2;
#endif
#ifdef COMPOSER_SSE2
    return COMPOSER_LOOPS_SSE2;
#else
    return COMPOSER_LOOPS_PLAIN;
#endif
}

const char NoSourceImageMessage[] =
    "\x83\x58\x83\x65\x83\x8c\x83\x49\x83\x79\x83\x41\x89\xe6\x91\x9c"
    "\x82\xf0\x83\x68\x83\x89\x83\x62\x83\x4f\x82\xb5\x82\xc4\x89\xba"
    "\x82\xb3\x82\xa2";

long long WorkImageWidth(int picNum, int width) { return 3LL * (long long)picNum * (long long)width; }

int WorkImageSizeUsable(long long width, int height)
{
    if (width < 1 || height < 1) return 0;
    if (width > INT_MAX / 1000) return 0;
    return width * (long long)height * 4 <= (long long)INT_MAX;
}

int WorkImageCanBeMade(int picNum, int width, int height)
{
    long long workWidth = WorkImageWidth(picNum, width);
    return WorkImageSizeUsable(workWidth, height) && ComposerCalls.imageFits(WORK_SLOT, (int)workWidth, height);
}

int ImagesCanBeMade(int picNum, int width, int height)
{
    return WorkImageCanBeMade(picNum, width, height) && ComposerCalls.imageFits(OUTPUT_SLOT, width, height);
}

void BuildViewTable(double pitch, int viewNum, int *table) { BuildViewTablePrefix(pitch, viewNum, table, VIEW_TABLE_SIZE); }

void ResampleWorkImage()
{
    const int width = Composer.width;
    const int height = Composer.height;
    const long long workWidth = WorkImageWidth(Composer.picNum, width);
    const double horizontalRatio = Composer.subImageWidth / (3.0 * width);
    const double verticalRatio = (double)Composer.sourceHeight / height;
    const SlotPixels src = SlotPixelsOf(SOURCE_SLOT);
    const SlotPixels dst = SlotPixelsOf(WORK_SLOT);

    if (dst.open && Composer.aa) {
        int rows = height < dst.height ? height : dst.height;
        int columns = workWidth < dst.width ? (int)workWidth : dst.width;
        ResampleAreaAverage(src, dst, rows, columns);
    } else if (dst.open) {
        int rows = height < dst.height ? height : dst.height;
        int columns = workWidth < dst.width ? (int)workWidth : dst.width;
        int haveColumns = ReserveSourceColumns(columns) == 0;
        if (haveColumns)
            for (int x = 0; x < columns; ++x) SourceColumns[x] = SourceColumnOf(x, horizontalRatio);
        if (haveColumns && src.open && src.bits == 32 && dst.bits == 32) {
            int blocks = 0;
#ifdef COMPOSER_AVX2
            if (ComposerLoopLevel < 0) ComposerLoopLevel = ComposerBestLoopLevel();
            if (ComposerLoopLevel == COMPOSER_LOOPS_AVX2) blocks = PrepareResampleBlocks(columns, src.width);
#endif
            for (int y = 0; y < rows; ++y) {
                int sy = SourceRowOf(y, verticalRatio);
                unsigned *out = dst.p32 + (size_t)y * (size_t)dst.width;
                int done = 0;
#ifdef COMPOSER_AVX2
                if (blocks > 0 && (unsigned)sy < (unsigned)src.height) done = ResampleRowAvx2(src, sy, out, blocks);
#endif
                ResampleRow32(src, sy, out, done, columns);
            }
        } else if (haveColumns && !src.open && dst.bits == 32) {
            for (int y = 0; y < rows; ++y)
                std::memset(dst.p32 + (size_t)y * (size_t)dst.width, 0, sizeof(unsigned) * (size_t)columns);
        } else {
            ResampleGeneric(src, dst, rows, columns, horizontalRatio, verticalRatio, haveColumns);
        }
    }

    ReplaySelections(workWidth * height, SOURCE_SLOT, WORK_SLOT);
    // The last write goes through the framework so the pen ends where it would.
    if (dst.open && ZUL_CurrentImage == WORK_SLOT && workWidth <= INT_MAX) {
        int x = (int)workWidth - 1;
        int y = height - 1;
        ZUL_PutPixel(x, y, (int)ReadSlotPixel(dst, x, y));
    }
}

void ComposeOutput()
{
    const int width = Composer.width;
    const int height = Composer.height;
    const double dt = Composer.pitch / Composer.viewNum;
    // Width and Height are checked wherever they are set; the buffers below
    // grow with them (the native tests compose wider than the screen allows).
    if (width < 1 || width > COMPOSER_STREAM_MAX_WIDTH || height < 1 || height > COMPOSER_STREAM_MAX_HEIGHT) return;

    const int groups = height / 3;
    // Row groups read entries 3 x groups - 3 x j onward: 3 x Width + 3 x
    // groups entries in all.
    const int entries = 3 * width + 3 * groups;
    if (ReserveComposeBuffers(entries, width)) return;
    const SlotPixels work = SlotPixelsOf(WORK_SLOT);
    const SlotPixels out = SlotPixelsOf(OUTPUT_SLOT);
    // Views from here on land beyond the work row: black.
    const int blackView = work.open ? work.width / (3 * width) + 1 : 1;
    BuildComposeViews(ComposeSettingsOf(Composer), blackView, ViewTable, entries);
    if (ComposerLoopLevel < 0) ComposerLoopLevel = ComposerBestLoopLevel();
    unsigned *samples = GroupSamples + kSamplesOffset;
    std::memset(GroupSamples, 0, sizeof(unsigned) * kSamplesOffset);

    if (out.open) {
        BuildViewRuns(3 * width + 3 * groups);
        const int byRuns = work.open && RunsFitWorkImage(work, width);
#ifdef COMPOSER_AVX2
        const int planes =
            byRuns && ComposerLoopLevel == COMPOSER_LOOPS_AVX2 ? BlendablePlanes(work, width, Composer.viewNum) : 0;
#else
        const int planes = 0;
#endif
        for (int j = 0; j < groups; ++j) {
            const int k = 3 * j;
            const int base = 3 * (groups - j);
            if (ComposeGroupDirect(work, out, k, width, base, planes, samples)) continue;
            if (planes && CopyReadsStayInside(work, k)) BlendGroupSamples(work, k, width, base, planes, samples);
            else if (byRuns && CopyReadsStayInside(work, k)) CopyGroupRuns(work, k, width, base, samples);
            else if (work.open) GatherGroupSamples(work, k, width, ViewTable + base, samples);
            else std::memset(samples, 0, sizeof(unsigned) * 3 * (size_t)width);
            WriteGroupRows(out, k, width, samples);
        }
    }

    // Each row group reads with the work image selected and writes with the
    // output image selected; even without a group the output ends current.
    ReplaySelections(groups > 0 ? groups : 1, WORK_SLOT, OUTPUT_SLOT);
    if (out.open && groups > 0 && ZUL_CurrentImage == OUTPUT_SLOT) {
        int x = width - 1;
        int y = 3 * groups - 1;
        ZUL_PutPixel(x, y, (int)ReadSlotPixel(out, x, y));
    }

    if (ImageSlotOpen(OUTPUT_SLOT)) ComposerCalls.updateImage(OUTPUT_SLOT);
    PrintParameters(dt);
}

void RebuildWorkImage()
{
    TakeSourceSize();
    ResizeWorkImage();
    ResampleWorkImage();
    ComposerCalls.updateImage(ZUL_CurrentImage);
    ComposeOutput();
}

void ResizeBothImages()
{
    ResizeWorkImage();
    ResampleWorkImage();
    ComposerCalls.updateImage(WORK_SLOT);
    ComposerCalls.resizeImage(OUTPUT_SLOT, Composer.width, Composer.height);
}

void EndComposerRun()
{
    int x, y;
    if (ImageSlotOpen(OUTPUT_SLOT) && ComposerCalls.windowPosition(OUTPUT_SLOT, &x, &y) == 0) {
        Composer.outputX = x;
        Composer.outputY = y;
    }
    for (int i = SOURCE_SLOT; i <= OUTPUT_SLOT; ++i)
        if (ImageSlotOpen(i)) ComposerCalls.destroyImage(i);
}

void CaptureOutput()
{
    int width = Composer.width, height = Composer.height;
    if (ImageSlotOpen(OUTPUT_SLOT)) {
        width = ZUL_ImageSlots[OUTPUT_SLOT].width;
        height = ZUL_ImageSlots[OUTPUT_SLOT].height;
    }
    ComposerCalls.saveImage(width, height, ZUL_FORMAT_PNG, "lenti_test.png");
}

int ComposerPacingWait()
{
    long long start = ComposerCalls.performanceCounter();
    double frequency = (double)ComposerCalls.performanceFrequency();
    for (;;) {
        double elapsed = std::floor((double)(ComposerCalls.performanceCounter() - start) * 1000.0 / frequency + 0.5);
        if (elapsed >= 1000.0) return 0;
        ComposerCalls.pumpMessages();
        if (ComposerCalls.stopRequested()) return 1;
    }
}

int StartComposerRun()
{
    ReadRunParameters();
    if (!ImageSlotOpen(SOURCE_SLOT)) {
        ComposerCalls.pause(NoSourceImageMessage);
        return 1;
    }
    ComposerCalls.moveWindow(SOURCE_SLOT, 0, 232);
    TakeSourceSize();

    long long workWidth = WorkImageWidth(Composer.picNum, Composer.width);
    if (WorkImageSizeUsable(workWidth, Composer.height))
        ComposerCalls.createImage(WORK_SLOT, "work", 0, 300, (int)workWidth, Composer.height, 10);
    ResampleWorkImage();
    ComposerCalls.updateImage(ZUL_CurrentImage);
    ComposerCalls.createImage(OUTPUT_SLOT, "Hello,there!", Composer.outputX, Composer.outputY, Composer.width,
                              Composer.height, 100);
    ComposeOutput();
    return 0;
}

void RunComposerMain()
{
    if (StartComposerRun()) return;
    for (;;) {
        if (ComposerControlPass()) return;
        ComposerPacingWait();
    }
}

