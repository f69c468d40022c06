// The SSE2 kernels of the whole-image operations: quarter turns by blocked
// transpose, nearest rows, and the two passes of averaging either way round.
// Each is held bit for bit against its definition in imageops.cpp.
#include "tools/imageops_fast.h"

#ifdef IMAGEOPS_SSE2
#include <emmintrin.h>
#include <algorithm>
#include <cstddef>

// The 32-bit program turns SSE2 on for these functions alone.
#if defined(__GNUC__) && !defined(__SSE2__)
#define IMAGEOPS_SSE2_TARGET __attribute__((target("sse2")))
#endif
#ifndef IMAGEOPS_SSE2_TARGET
#define IMAGEOPS_SSE2_TARGET
#endif

namespace {

// Square blocks of new pixels, turned in registers: kBlock old row pieces
// are loaded, transposed and stored as kBlock new row pieces.  Block (x0,
// y0) reads, clockwise, old rows oldHeight - 1 - x0 - i at column y0 (piece
// i is new column x0 + i, top to bottom); counter-clockwise, old rows x0 + i
// at column oldWidth - kBlock - y0, whose piece holds new rows bottom up.
struct Words4 {
    typedef unsigned int Pixel;
    enum { kBlock = 4 };
    IMAGEOPS_SSE2_TARGET static void Turn(__m128i r[4], Pixel mask) {
        const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
        const __m128i t0 = _mm_unpacklo_epi32(r[0], r[1]), t1 = _mm_unpacklo_epi32(r[2], r[3]);
        const __m128i t2 = _mm_unpackhi_epi32(r[0], r[1]), t3 = _mm_unpackhi_epi32(r[2], r[3]);
        r[0] = _mm_and_si128(_mm_unpacklo_epi64(t0, t1), m);
        r[1] = _mm_and_si128(_mm_unpackhi_epi64(t0, t1), m);
        r[2] = _mm_and_si128(_mm_unpacklo_epi64(t2, t3), m);
        r[3] = _mm_and_si128(_mm_unpackhi_epi64(t2, t3), m);
    }
};

// Four rounds of interleaving row i with row i + 8 move bit k of the row
// number into the column number one place at a time: a 16 x 16 transpose.
struct Bytes16 {
    typedef unsigned char Pixel;
    enum { kBlock = 16 };
    IMAGEOPS_SSE2_TARGET static void Turn(__m128i r[16], Pixel) {
        for (int round = 0; round < 4; round++) {
            __m128i n[16];
            for (int i = 0; i < 8; i++) {
                n[2 * i] = _mm_unpacklo_epi8(r[i], r[i + 8]);
                n[2 * i + 1] = _mm_unpackhi_epi8(r[i], r[i + 8]);
            }
            for (int i = 0; i < 16; i++) r[i] = n[i];
        }
    }
};

// Tiles of kTile new pixels a side keep the old rows read and the new rows
// written in the first level cache.
template <typename Kernel, int kTile>
IMAGEOPS_SSE2_TARGET int RotateBlocks(typename Kernel::Pixel *dst, std::size_t dstStride,
                                       const typename Kernel::Pixel *src, int oldWidth, int oldHeight, bool clockwise,
                                       typename Kernel::Pixel mask) {
    const int b = Kernel::kBlock;
    const int newWidth = oldHeight, newHeight = oldWidth;
    const int wholeX = newWidth / b * b, wholeY = newHeight / b * b;
    for (int ty = 0; ty < wholeY; ty += kTile)
        for (int tx = 0; tx < wholeX; tx += kTile)
            for (int y0 = ty; y0 < std::min(ty + kTile, wholeY); y0 += b)
                for (int x0 = tx; x0 < std::min(tx + kTile, wholeX); x0 += b) {
                    __m128i r[Kernel::kBlock];
                    for (int i = 0; i < b; i++) {
                        const std::size_t at = clockwise
                                                   ? static_cast<std::size_t>(oldHeight - 1 - x0 - i) * oldWidth + y0
                                                   : static_cast<std::size_t>(x0 + i) * oldWidth + (oldWidth - b - y0);
                        r[i] = _mm_loadu_si128(reinterpret_cast<const __m128i *>(src + at));
                    }
                    Kernel::Turn(r, mask);
                    for (int j = 0; j < b; j++) {
                        const int y = clockwise ? y0 + j : y0 + b - 1 - j;
                        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + static_cast<std::size_t>(y) * dstStride + x0),
                                         r[j]);
                    }
                }
    return b;
}

}  // namespace

int RotateBlocksSse2(unsigned int *dst, std::size_t dstStride, const unsigned int *src, int oldWidth, int oldHeight,
                     bool clockwise, unsigned int mask) {
    return RotateBlocks<Words4, 64>(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask);
}

int RotateBlocksSse2(unsigned char *dst, std::size_t dstStride, const unsigned char *src, int oldWidth, int oldHeight,
                     bool clockwise, unsigned char mask) {
    return RotateBlocks<Bytes16, 64>(dst, dstStride, src, oldWidth, oldHeight, clockwise, mask);
}

// Colour words four at a time, cleared of the fourth byte in one step.
IMAGEOPS_SSE2_TARGET int NearestRowSse2(unsigned *to, const unsigned *from, const int *columns, int width, unsigned mask) {
    const __m128i m = _mm_set1_epi32(static_cast<int>(mask));
    int x = 0;
    for (; x + 4 <= width; x += 4) {
        const __m128i words = _mm_setr_epi32(static_cast<int>(from[columns[x]]), static_cast<int>(from[columns[x + 1]]),
                                             static_cast<int>(from[columns[x + 2]]), static_cast<int>(from[columns[x + 3]]));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(to + x), _mm_and_si128(words, m));
    }
    return x;
}

namespace {

// Across, two new pixels at a time: each old pixel's bytes widened to 16
// bits and multiplied by its weight (a product fits 16 bits, and so does
// the sum, the weights adding up to 256).
// N taps when N > 0, else taps.count.
template <int N>
IMAGEOPS_SSE2_TARGET void AcrossPairs(const unsigned *from, const EvenTaps &taps, int pairs, unsigned short *sums) {
    const int n = N > 0 ? N : taps.count;
    const __m128i zero = _mm_setzero_si128();
    const int *source = taps.pairSource;
    const __m128i *weights = reinterpret_cast<const __m128i *>(taps.pairWeight);
    for (int pair = 0; pair < pairs; pair++) {
        __m128i sum = zero;
        for (int k = 0; k < n; k++, source += 2, weights++) {
            __m128i pixels = _mm_unpacklo_epi32(_mm_cvtsi32_si128(static_cast<int>(from[source[0]])),
                                                _mm_cvtsi32_si128(static_cast<int>(from[source[1]])));
            pixels = _mm_unpacklo_epi8(pixels, zero);
            sum = _mm_add_epi16(sum, _mm_mullo_epi16(pixels, _mm_load_si128(weights)));
        }
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + 8 * static_cast<std::size_t>(pair)), sum);
    }
}

// The same for two taps whose old pixels are neighbours (taps.adjacent):
// one 8-byte load gives both of a new pixel's old pixels, each pixel's two
// weight rows are gathered from the pair's, and the two taps' products are
// added as the halves of a register.
IMAGEOPS_SSE2_TARGET void AcrossAdjacentPairs(const unsigned *from, const EvenTaps &taps, int pairs,
                                              unsigned short *sums) {
    const __m128i zero = _mm_setzero_si128();
    const int *source = taps.pairSource;
    const __m128i *weights = reinterpret_cast<const __m128i *>(taps.pairWeight);
    for (int pair = 0; pair < pairs; pair++, source += 4, weights += 2) {
        const __m128i a = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + source[0])), zero);
        const __m128i b = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(from + source[1])), zero);
        const __m128i first = _mm_load_si128(weights), second = _mm_load_si128(weights + 1);
        const __m128i pa = _mm_mullo_epi16(a, _mm_unpacklo_epi64(first, second));
        const __m128i pb = _mm_mullo_epi16(b, _mm_unpackhi_epi64(first, second));
        const __m128i sum = _mm_add_epi16(_mm_unpacklo_epi64(pa, pb), _mm_unpackhi_epi64(pa, pb));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(sums + 8 * static_cast<std::size_t>(pair)), sum);
    }
}

}  // namespace

// Down, two new pixels at a time.  A sum s less 32768 fits a signed 16-bit
// lane (s ^ 0x8000), so two rows go through one multiply-add against their
// two weights; since the weights add up to 256 the 32768s come back as
// 256 * 32768, added with the rounding.
namespace {

// New pixels 2 * pair and 2 * pair + 1 from their 32-bit sums, each channel
// in bits 16 to 23.
IMAGEOPS_SSE2_TARGET inline void StoreTwoPixels(unsigned *out, int pair, __m128i low, __m128i high) {
    const __m128i words = _mm_packs_epi32(_mm_srli_epi32(low, 16), _mm_srli_epi32(high, 16));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out + 2 * static_cast<std::size_t>(pair)), _mm_packus_epi16(words, words));
}

// Down from two old rows, four new pixels (two pairs) at a time; returns
// the pairs done.
IMAGEOPS_SSE2_TARGET int DownTwoRows(const unsigned short *first, const unsigned short *second, const int *weight,
                                     int quads, unsigned *out) {
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000)), back = _mm_set1_epi32(256 * 32768 + 32768);
    const __m128i weights = _mm_set1_epi32(weight[0] | (weight[1] << 16));
    for (int q = 0; q < quads; q++) {
        const std::size_t at = 16 * static_cast<std::size_t>(q);
        const __m128i a0 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(first + at)), flip);
        const __m128i b0 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(second + at)), flip);
        const __m128i a1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(first + at + 8)), flip);
        const __m128i b1 = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(second + at + 8)), flip);
        const __m128i l0 = _mm_add_epi32(back, _mm_madd_epi16(_mm_unpacklo_epi16(a0, b0), weights));
        const __m128i h0 = _mm_add_epi32(back, _mm_madd_epi16(_mm_unpackhi_epi16(a0, b0), weights));
        const __m128i l1 = _mm_add_epi32(back, _mm_madd_epi16(_mm_unpacklo_epi16(a1, b1), weights));
        const __m128i h1 = _mm_add_epi32(back, _mm_madd_epi16(_mm_unpackhi_epi16(a1, b1), weights));
        const __m128i w0 = _mm_packs_epi32(_mm_srli_epi32(l0, 16), _mm_srli_epi32(h0, 16));
        const __m128i w1 = _mm_packs_epi32(_mm_srli_epi32(l1, 16), _mm_srli_epi32(h1, 16));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * static_cast<std::size_t>(q)), _mm_packus_epi16(w0, w1));
    }
    return 2 * quads;
}

}  // namespace

IMAGEOPS_SSE2_TARGET int DownPairsSse2(unsigned short *const *rows, const int *weight, int n, int pairs, unsigned *out) {
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000)), back = _mm_set1_epi32(256 * 32768 + 32768);
    __m128i weights[8];
    const int steps = (n + 1) / 2;
    if (steps > 8) return 0;
    for (int k = 0; k < n; k += 2) weights[k / 2] = _mm_set1_epi32(weight[k] | ((k + 1 < n ? weight[k + 1] : 0) << 16));
    const int start = n == 2 ? DownTwoRows(rows[0], rows[1], weight, pairs / 2, out) : 0;
    for (int pair = start; pair < pairs; pair++) {
        const std::size_t at = 8 * static_cast<std::size_t>(pair);
        __m128i low = back, high = back;
        for (int step = 0; step < steps; step++) {
            const int k = 2 * step;
            const __m128i first = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k] + at)), flip);
            const __m128i second =
                k + 1 < n ? _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[k + 1] + at)), flip) : first;
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(first, second), weights[step]));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(first, second), weights[step]));
        }
        StoreTwoPixels(out, pair, low, high);
    }
    return 2 * pairs;
}

// Down from one old row of weight 256: (256 * s + 32768) / 65536 is
// (s + 128) / 256, four new pixels at a time.
IMAGEOPS_SSE2_TARGET void DownOneRowSse2(const unsigned short *row, int quads, unsigned *out) {
    const __m128i half = _mm_set1_epi16(128);
    for (int q = 0; q < quads; q++) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 16 * static_cast<std::size_t>(q)));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(row + 16 * static_cast<std::size_t>(q) + 8));
        const __m128i bytes = _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(a, half), 8), _mm_srli_epi16(_mm_add_epi16(b, half), 8));
        _mm_storeu_si128(reinterpret_cast<__m128i *>(out + 4 * static_cast<std::size_t>(q)), bytes);
    }
}

// Four old pixels at a time; returns how many were done.
IMAGEOPS_SSE2_TARGET int DownSumsQuadsSse2(const unsigned *const *from, const int *weight, int n, int oldWidth,
                                       unsigned short *sums) {
    const __m128i zero = _mm_setzero_si128(), colour = _mm_set1_epi32(0x00FFFFFF);
    __m128i w[8];
    if (n > 8) return 0;
    for (int k = 0; k < n; k++) w[k] = _mm_set1_epi16(static_cast<short>(weight[k]));
    const int quads = oldWidth / 4;
    for (int q = 0; q < quads; q++) {
        __m128i low = zero, high = zero;
        for (int k = 0; k < n; k++) {
            const __m128i pixels =
                _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i *>(from[k] + 4 * static_cast<std::size_t>(q))), colour);
            low = _mm_add_epi16(low, _mm_mullo_epi16(_mm_unpacklo_epi8(pixels, zero), w[k]));
            high = _mm_add_epi16(high, _mm_mullo_epi16(_mm_unpackhi_epi8(pixels, zero), w[k]));
        }
        __m128i *at = reinterpret_cast<__m128i *>(sums + 16 * static_cast<std::size_t>(q));
        _mm_storeu_si128(at, low);
        _mm_storeu_si128(at + 1, high);
    }
    return 4 * quads;
}

namespace {

// The sums of one tap of a pair's two new pixels (old pixels source[0]
// and source[1]), less 32768.
IMAGEOPS_SSE2_TARGET inline __m128i TapOfPair(const unsigned short *sums, const int *source, __m128i flip) {
    return _mm_xor_si128(
        _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i *>(sums + 4 * static_cast<std::size_t>(source[0]))),
                           _mm_loadl_epi64(reinterpret_cast<const __m128i *>(sums + 4 * static_cast<std::size_t>(source[1])))),
        flip);
}

// Across the down sums, two new pixels at a time, with the signed
// multiply-add of DownPairs on the two pixels' lanes of taps k and k + 1.
// Where those taps are neighbouring old pixels (Adjacent, taps.adjacent),
// one 16-byte load gives a new pixel's sums of both.
template <int N, bool Adjacent>
IMAGEOPS_SSE2_TARGET void AcrossSumsPairs(const unsigned short *sums, const EvenTaps &taps, int pairs, unsigned *out) {
    const int n = N > 0 ? N : taps.count;
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000)), back = _mm_set1_epi32(256 * 32768 + 32768);
    for (int pair = 0; pair < pairs; pair++) {
        const int *source = taps.pairSource + 2 * static_cast<std::size_t>(pair) * n;
        const __m128i *madd = reinterpret_cast<const __m128i *>(taps.pairMadd) + 2 * static_cast<std::size_t>(pair) * ((n + 1) / 2);
        __m128i low = back, high = back;
        for (int k = 0; k < n; k += 2, madd += 2) {
            __m128i first, second;
            if (Adjacent && k + 1 < n) {
                const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + 4 * static_cast<std::size_t>(source[2 * k])));
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(sums + 4 * static_cast<std::size_t>(source[2 * k + 1])));
                first = _mm_xor_si128(_mm_unpacklo_epi64(a, b), flip);
                second = _mm_xor_si128(_mm_unpackhi_epi64(a, b), flip);
            } else {
                first = TapOfPair(sums, source + 2 * k, flip);
                second = k + 1 < n ? TapOfPair(sums, source + 2 * k + 2, flip) : first;
            }
            low = _mm_add_epi32(low, _mm_madd_epi16(_mm_unpacklo_epi16(first, second), _mm_load_si128(madd)));
            high = _mm_add_epi32(high, _mm_madd_epi16(_mm_unpackhi_epi16(first, second), _mm_load_si128(madd + 1)));
        }
        StoreTwoPixels(out, pair, low, high);
    }
}

}  // namespace

// The tap counts of the common factors get loops of fixed length.
void AcrossPairsSse2(const unsigned *from, const EvenTaps &taps, int pairs, unsigned short *sums) {
    if (taps.count == 2 && taps.adjacent) return AcrossAdjacentPairs(from, taps, pairs, sums);
    switch (taps.count) {
    case 1: AcrossPairs<1>(from, taps, pairs, sums); break;
    case 2: AcrossPairs<2>(from, taps, pairs, sums); break;
    case 3: AcrossPairs<3>(from, taps, pairs, sums); break;
    default: AcrossPairs<0>(from, taps, pairs, sums); break;
    }
}

void AcrossSumsPairsSse2(const unsigned short *sums, const EvenTaps &taps, int pairs, unsigned *out) {
    if (taps.adjacent) {
        switch (taps.count) {
        case 2: AcrossSumsPairs<2, true>(sums, taps, pairs, out); return;
        case 3: AcrossSumsPairs<3, true>(sums, taps, pairs, out); return;
        default: if (taps.count > 1) { AcrossSumsPairs<0, true>(sums, taps, pairs, out); return; }
        }
    }
    switch (taps.count) {
    case 1: AcrossSumsPairs<1, false>(sums, taps, pairs, out); break;
    case 2: AcrossSumsPairs<2, false>(sums, taps, pairs, out); break;
    case 3: AcrossSumsPairs<3, false>(sums, taps, pairs, out); break;
    default: AcrossSumsPairs<0, false>(sums, taps, pairs, out); break;
    }
}

#endif
