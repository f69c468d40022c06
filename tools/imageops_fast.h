// The vector kernels of the whole-image operations (imageops_sse2.cpp) as
// the operations in imageops.cpp call them, and the tap tables they share.
// Each kernel does the part of a row or image it has whole vectors for and
// says how much; the caller finishes with the definition's scalar loop.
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
