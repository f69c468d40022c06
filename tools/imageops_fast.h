// The vector kernels of the whole-image operations (imageops_sse2.cpp, and
// the averaging's AVX2 loops in imageops_avx2.cpp) as the operations in
// imageops.cpp call them, and the tap tables they share.  Each SSE2 kernel
// does the part of a row or image it has whole vectors for and says how
// much; the caller finishes with the definition's scalar loop.
// All run on the worker thread, write only their outputs and cannot fail.
#ifndef ZUL_IMAGEOPS_FAST_H
#define ZUL_IMAGEOPS_FAST_H

#include <cstddef>

// The fast paths work in SSE2 registers.  The 32-bit program is built for
// SSE2 processors (as the composer is) and turns it on for those functions
// alone; without SSE2 the fast paths fall back to their scalar loops.
#if defined(__SSE2__) || defined(_M_X64) || (defined(__GNUC__) && defined(__i386__))
#define IMAGEOPS_SSE2 1
#endif

// The taps of one axis with the same count for every new pixel, the
// largest; the missing ones weigh 0 on the pixel's first old pixel (the
// pair tables may move them next to it, see MoveLastTapsUp).  Old
// pixel k of new pixel d is source[d * count + k], weight weight[...].
struct EvenTaps {
    int count;
    int *source;
    int *weight;
    // The same for new pixels 2p and 2p + 1 side by side: for tap k the two
    // sources, and eight 16-bit weights on 16 bytes (each pixel's weight for
    // its three colour bytes, 0 for the fourth).
    int *pairSource;
    short *pairWeight;
    void *pairWeightMemory;
    // For the signed multiply-add of taps k and k + 1 (k even) of the same
    // pair: per pixel four 32-bit lanes weight[k] | weight[k + 1] << 16.
    int *pairMadd;
    void *pairMaddMemory;
    // 1 when in those pairs each tap k + 1 (k even) is the old pixel after
    // tap k or weighs 0 on an old pixel that is there: the two taps then
    // come in one load.
    int adjacent;
};

// The averaging's planar loops, on AVX2 or SSSE3 registers as the
// processor has them (chosen at run time, AveragingLoopLevel).
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define IMAGEOPS_PLANAR 1
#endif

// Which loops the averaging runs: -1 until first needed, then the best the
// processor has (AveragingBestLoopLevel); tests set each in turn.
enum { AVERAGING_LOOPS_SSE2 = 1, AVERAGING_LOOPS_SSSE3 = 2, AVERAGING_LOOPS_AVX2 = 3 };
extern int AveragingLoopLevel;
int AveragingBestLoopLevel();

// The taps of one axis as byte shuffles: new pixels in groups of eight, each
// group's taps inside one window of 16 old pixels from start[group].  For
// taps 2s and 2s + 1 of the group's new pixels, mask holds at byte 2i and
// 2i + 1 the places in the window of new pixel i's two old pixels and weight
// their weights (0 to 255; a weight of 256 is 128 on the same pixel twice).
// Rows of groups * 16 bytes, step s at row s; groups is even.  Where each
// pair of groups 2j, 2j + 1 finds its old pixels within one window, shared
// is 1 and both groups start at the pair's first old pixel.
struct WindowTaps {
    int groups;
    int steps;
    int shared;
    int *start;
    unsigned char *mask;
    unsigned char *weight;
};

#ifdef IMAGEOPS_PLANAR
// The planar loops, each for AVX2 (imageops_avx2.cpp) and SSSE3
// (imageops_ssse3.cpp).
//
// Old pixels (colour words) 32 at a time into planes of blue, green and red
// bytes, each less 128 (xor 0x80).
void SplitPlanesAvx2(const unsigned *from, int blocks, unsigned char *blue, unsigned char *green, unsigned char *red);
void SplitPlanesSsse3(const unsigned *from, int blocks, unsigned char *blue, unsigned char *green, unsigned char *red);
// Across the three planes: for every new pixel of the groups the sum of
// weight * channel over its taps, less 32768, as a signed 16-bit value.
void AcrossWindowsAvx2(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums);
void AcrossWindowsSsse3(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums);
// Down: new pixels x < 16 * blocks of a new row from the sums of its old
// rows (rows[k] + p * stride is plane p of row k) with weights weight[k],
// rounded as the definition.  Rows come in 2 * steps, the last of an odd
// count repeated with weight 0; steps at most 8.
void DownPlanesAvx2(const short *const *rows, const int *weight, int steps, std::size_t stride, int blocks,
                    unsigned *out);
void DownPlanesSsse3(const short *const *rows, const int *weight, int steps, std::size_t stride, int blocks,
                     unsigned *out);
#endif

#ifdef IMAGEOPS_SSE2
// Quarter turn of an oldWidth x oldHeight image into dst (rows dstStride
// pixels apart), masked, for the whole square blocks of new pixels only;
// returns the block side b: new pixels x < newWidth / b * b and y <
// newHeight / b * b are done, the strips right and below are the caller's.
int RotateBlocksSse2(unsigned int *dst, std::size_t dstStride, const unsigned int *src, int oldWidth, int oldHeight,
                     bool clockwise, unsigned int mask);
int RotateBlocksSse2(unsigned char *dst, std::size_t dstStride, const unsigned char *src, int oldWidth, int oldHeight,
                     bool clockwise, unsigned char mask);

// to[x] = from[columns[x]] & mask for the first whole fours of x < width;
// returns how many were done.
int NearestRowSse2(unsigned *to, const unsigned *from, const int *columns, int width, unsigned mask);

// Averaging across first: the four 16-bit channel sums (blue, green, red,
// 0) of new pixels x < 2 * pairs from one old row of colour words.
void AcrossPairsSse2(const unsigned *from, const EvenTaps &taps, int pairs, unsigned short *sums);
// Then down: new pixels x < 2 * pairs of a new row from the channel sums of
// its n old rows, rounded as the definition; returns how many were done (0
// when n is more than 16).
int DownPairsSse2(unsigned short *const *rows, const int *weight, int n, int pairs, unsigned *out);
// Down from one old row of weight 256, new pixels x < 4 * quads.
void DownOneRowSse2(const unsigned short *row, int quads, unsigned *out);

// Averaging down first: the channel sums of old pixels of the n old rows
// from (weights weight), the first whole fours of x < oldWidth; returns how
// many were done (0 when n is more than 8).
int DownSumsQuadsSse2(const unsigned *const *from, const int *weight, int n, int oldWidth, unsigned short *sums);
// Then across: new pixels x < 2 * pairs from those sums, rounded as the
// definition.
void AcrossSumsPairsSse2(const unsigned short *sums, const EvenTaps &taps, int pairs, unsigned *out);
#endif

#endif
