// The AVX2 loops of averaging: old rows split into planes of bytes,
// averaged across by byte shuffles of 16-pixel windows and byte
// multiply-adds, then down by 16-bit multiply-adds.  Each is held bit for
// bit against the definition in imageops.cpp.
#include "tools/imageops_fast.h"

#ifdef IMAGEOPS_AVX2
#include <immintrin.h>
#include <cstddef>

#define IMAGEOPS_AVX2_TARGET __attribute__((target("avx2")))

// Each 128-bit half of four pixels is gathered into [blue x4, green x4, red
// x4, fourth x4]; interleaving four such registers leaves each plane's
// fours in the order 0 2 4 6 1 3 5 7, put right by one permute.
IMAGEOPS_AVX2_TARGET void SplitPlanesAvx2(const unsigned *from, int blocks, unsigned char *blue, unsigned char *green,
                                          unsigned char *red) {
    const __m256i gather = _mm256_setr_epi8(0, 4, 8, 12, 1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 0, 4, 8, 12, 1, 5, 9,
                                            13, 2, 6, 10, 14, 3, 7, 11, 15);
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    const __m256i flip = _mm256_set1_epi8(static_cast<char>(0x80));
    for (int b = 0; b < blocks; b++) {
        const __m256i *p = reinterpret_cast<const __m256i *>(from + 32 * static_cast<std::size_t>(b));
        const __m256i v0 = _mm256_shuffle_epi8(_mm256_loadu_si256(p), gather);
        const __m256i v1 = _mm256_shuffle_epi8(_mm256_loadu_si256(p + 1), gather);
        const __m256i v2 = _mm256_shuffle_epi8(_mm256_loadu_si256(p + 2), gather);
        const __m256i v3 = _mm256_shuffle_epi8(_mm256_loadu_si256(p + 3), gather);
        const __m256i low01 = _mm256_unpacklo_epi32(v0, v1), high01 = _mm256_unpackhi_epi32(v0, v1);
        const __m256i low23 = _mm256_unpacklo_epi32(v2, v3), high23 = _mm256_unpackhi_epi32(v2, v3);
        const std::size_t at = 32 * static_cast<std::size_t>(b);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(blue + at),
                            _mm256_xor_si256(_mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(low01, low23), order), flip));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(green + at),
                            _mm256_xor_si256(_mm256_permutevar8x32_epi32(_mm256_unpackhi_epi64(low01, low23), order), flip));
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(red + at),
                            _mm256_xor_si256(_mm256_permutevar8x32_epi32(_mm256_unpacklo_epi64(high01, high23), order), flip));
    }
}

namespace {

// The windows of a pair of groups, one in each half.
IMAGEOPS_AVX2_TARGET inline __m256i __attribute__((always_inline)) LoadWindows(const unsigned char *plane, int first, int second) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + first))),
                                   _mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + second)), 1);
}

// One window for both halves, where the pair shares it: a broadcast load.
template <bool Shared>
IMAGEOPS_AVX2_TARGET inline __m256i __attribute__((always_inline)) PairWindows(const unsigned char *plane, int first, int second) {
    if (Shared) return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + first)));
    return LoadWindows(plane, first, second);
}

// Two groups at a time, one in each half, the three planes together on
// the same shuffles and weights.  The byte multiply-add of a step is exact:
// its two weights add up to at most 256, so weight * (channel - 128) summed
// stays within -32768 and 32512, and so does the sum of steps.
template <int Steps, bool Shared>
IMAGEOPS_AVX2_TARGET void AcrossWindows(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums) {
    const int steps = Steps > 0 ? Steps : taps.steps, groups = taps.groups;
    const std::size_t stepBytes = 16 * static_cast<std::size_t>(groups);
    const int *start = taps.start;
    const unsigned char *masks = taps.mask, *weights = taps.weight;
    const unsigned char *blue = planes[0], *green = planes[1], *red = planes[2];
    short *blueSums = sums[0], *greenSums = sums[1], *redSums = sums[2];
    for (int g = 0; g < groups; g += 2) {
        const __m256i b = PairWindows<Shared>(blue, start[g], start[g + 1]);
        const __m256i gr = PairWindows<Shared>(green, start[g], start[g + 1]);
        const __m256i r = PairWindows<Shared>(red, start[g], start[g + 1]);
        __m256i bs = _mm256_setzero_si256(), gs = bs, rs = bs;
        const std::size_t at = 16 * static_cast<std::size_t>(g);
        for (int s = 0; s < steps; s++) {
            const __m256i mask = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(masks + at + s * stepBytes));
            const __m256i weight = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(weights + at + s * stepBytes));
            bs = _mm256_add_epi16(bs, _mm256_maddubs_epi16(weight, _mm256_shuffle_epi8(b, mask)));
            gs = _mm256_add_epi16(gs, _mm256_maddubs_epi16(weight, _mm256_shuffle_epi8(gr, mask)));
            rs = _mm256_add_epi16(rs, _mm256_maddubs_epi16(weight, _mm256_shuffle_epi8(r, mask)));
        }
        const std::size_t to = 8 * static_cast<std::size_t>(g);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(blueSums + to), bs);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(greenSums + to), gs);
        _mm256_storeu_si256(reinterpret_cast<__m256i *>(redSums + to), rs);
    }
}

}  // namespace

void AcrossWindowsAvx2(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums) {
    if (taps.shared) {
        switch (taps.steps) {
        case 1: AcrossWindows<1, true>(planes, taps, sums); return;
        case 2: AcrossWindows<2, true>(planes, taps, sums); return;
        default: AcrossWindows<0, true>(planes, taps, sums); return;
        }
    }
    switch (taps.steps) {
    case 1: AcrossWindows<1, false>(planes, taps, sums); break;
    case 2: AcrossWindows<2, false>(planes, taps, sums); break;
    default: AcrossWindows<0, false>(planes, taps, sums); break;
    }
}

namespace {

// A sum s less 32768 times a weight, over rows of weights adding up to
// 256, is the definition's sum less 256 * 32768: added back with the
// rounding, each 32-bit lane holds the new channel in bits 16 to 23.  The
// unpacks leave new pixels 0-3 and 8-11 in the low lanes and 4-7 and 12-15
// in the high ones; two permutes put them in order.
template <int Steps>
IMAGEOPS_AVX2_TARGET void DownPlanes(const short *const *rows, const int *weight, int stepCount, std::size_t stride,
                                     int blocks, unsigned *out) {
    const int steps = Steps > 0 ? Steps : stepCount;
    const __m256i back = _mm256_set1_epi32(256 * 32768 + 32768), red = _mm256_set1_epi32(0x00FF0000);
    // Byte 2 of each lane to byte 0 (blue) or byte 1 (green), the rest 0.
    const __m256i blue = _mm256_setr_epi8(2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2, -1, -1, -1, 6, -1,
                                          -1, -1, 10, -1, -1, -1, 14, -1, -1, -1);
    const __m256i green = _mm256_setr_epi8(-1, 2, -1, -1, -1, 6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1, -1, 2, -1, -1, -1,
                                           6, -1, -1, -1, 10, -1, -1, -1, 14, -1, -1);
    __m256i pairs[8];
    for (int s = 0; s < steps; s++) pairs[s] = _mm256_set1_epi32(weight[2 * s] | (weight[2 * s + 1] << 16));
    for (int b = 0; b < blocks; b++) {
        __m256i low = _mm256_setzero_si256(), high = _mm256_setzero_si256();
        for (int p = 0; p < 3; p++) {
            const std::size_t at = p * stride + 16 * static_cast<std::size_t>(b);
            __m256i l = back, h = back;
            for (int s = 0; s < steps; s++) {
                const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[2 * s] + at));
                const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(rows[2 * s + 1] + at));
                l = _mm256_add_epi32(l, _mm256_madd_epi16(_mm256_unpacklo_epi16(x, y), pairs[s]));
                h = _mm256_add_epi32(h, _mm256_madd_epi16(_mm256_unpackhi_epi16(x, y), pairs[s]));
            }
            if (p == 0) {
                low = _mm256_shuffle_epi8(l, blue);
                high = _mm256_shuffle_epi8(h, blue);
            } else if (p == 1) {
                low = _mm256_or_si256(low, _mm256_shuffle_epi8(l, green));
                high = _mm256_or_si256(high, _mm256_shuffle_epi8(h, green));
            } else {
                low = _mm256_or_si256(low, _mm256_and_si256(l, red));
                high = _mm256_or_si256(high, _mm256_and_si256(h, red));
            }
        }
        __m256i *to = reinterpret_cast<__m256i *>(out + 16 * static_cast<std::size_t>(b));
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(low, high, 0x31));
    }
}

// From one old row of weight 256: (256 * s + 32768) / 65536 is (s + 128) /
// 256, or with s less 32768, (that + 32896) / 256 in 16 bits.
IMAGEOPS_AVX2_TARGET void DownOneRow(const short *row, std::size_t stride, int blocks, unsigned *out) {
    const __m256i half = _mm256_set1_epi16(static_cast<short>(32896));
    for (int b = 0; b < blocks; b++) {
        const short *at = row + 16 * static_cast<std::size_t>(b);
        const __m256i blue = _mm256_srli_epi16(_mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at)), half), 8);
        const __m256i green =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + stride)), half), 8);
        const __m256i red =
            _mm256_srli_epi16(_mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i *>(at + 2 * stride)), half), 8);
        const __m256i blueGreen = _mm256_or_si256(blue, _mm256_slli_epi16(green, 8));
        const __m256i low = _mm256_unpacklo_epi16(blueGreen, red), high = _mm256_unpackhi_epi16(blueGreen, red);
        __m256i *to = reinterpret_cast<__m256i *>(out + 16 * static_cast<std::size_t>(b));
        _mm256_storeu_si256(to, _mm256_permute2x128_si256(low, high, 0x20));
        _mm256_storeu_si256(to + 1, _mm256_permute2x128_si256(low, high, 0x31));
    }
}

}  // namespace

void DownPlanesAvx2(const short *const *rows, const int *weight, int steps, std::size_t stride, int blocks,
                    unsigned *out) {
    if (weight[0] == 256) return DownOneRow(rows[0], stride, blocks, out);
    switch (steps) {
    case 1: DownPlanes<1>(rows, weight, steps, stride, blocks, out); break;
    case 2: DownPlanes<2>(rows, weight, steps, stride, blocks, out); break;
    default: DownPlanes<0>(rows, weight, steps, stride, blocks, out); break;
    }
}

#endif
