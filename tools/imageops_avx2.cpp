// The averaging's planar loops (imageops_planar.h) on 256-bit AVX2
// registers, for processors that have them (AveragingLoopLevel).  Two
// groups of new pixels share a register, one in each 128-bit half.
#include "tools/imageops_fast.h"

#ifdef IMAGEOPS_PLANAR
#include <cstddef>

// Every function of this file is compiled for AVX2; it includes nothing
// after this that another file could share.
#pragma GCC target("avx2")
#include <immintrin.h>

namespace {

struct Lanes {
    typedef __m256i V;
    enum { kBytes = 32 };
    static V Load(const void *p) { return _mm256_loadu_si256(static_cast<const V *>(p)); }
    static void Store(void *p, V v) { _mm256_storeu_si256(static_cast<V *>(p), v); }
    static V Pattern(const signed char *bytes) {
        return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i *>(bytes)));
    }
    static V Set8(char v) { return _mm256_set1_epi8(v); }
    static V Set16(short v) { return _mm256_set1_epi16(v); }
    static V Set32(int v) { return _mm256_set1_epi32(v); }
    static V Zero() { return _mm256_setzero_si256(); }
    static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V And(V a, V b) { return _mm256_and_si256(a, b); }
    static V Or(V a, V b) { return _mm256_or_si256(a, b); }
    static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }
    static V Shuffle8(V a, V b) { return _mm256_shuffle_epi8(a, b); }
    static V MaddUbs(V a, V b) { return _mm256_maddubs_epi16(a, b); }
    static V Madd(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
    template <int N>
    static V ShiftRight16(V a) { return _mm256_srli_epi16(a, N); }
    template <int N>
    static V ShiftLeft16(V a) { return _mm256_slli_epi16(a, N); }
    // A split plane's fours come in the order 0 2 4 6 1 3 5 7.
    static V SplitOrder(V a) { return _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)); }
    // Groups g and g + 1; one broadcast load where they share a window.
    template <bool Shared>
    static V Windows(const unsigned char *plane, const int *start, int g) {
        const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + start[g]));
        if (Shared) return _mm256_broadcastsi128_si256(first);
        return _mm256_inserti128_si256(_mm256_castsi128_si256(first),
                                       _mm_loadu_si128(reinterpret_cast<const __m128i *>(plane + start[g + 1])), 1);
    }
    // The unpacks leave new pixels 0-3 and 8-11 in low, 4-7 and 12-15 in high.
    static void StoreWords(unsigned *out, V low, V high) {
        Store(out, _mm256_permute2x128_si256(low, high, 0x20));
        Store(out + 8, _mm256_permute2x128_si256(low, high, 0x31));
    }
};

}  // namespace

#include "tools/imageops_planar.h"

void SplitPlanesAvx2(const unsigned *from, int blocks, unsigned char *blue, unsigned char *green, unsigned char *red) {
    SplitPlanes(from, blocks, blue, green, red);
}

void AcrossWindowsAvx2(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums) {
    AcrossAllWindows(planes, taps, sums);
}

void DownPlanesAvx2(const short *const *rows, const int *weight, int steps, std::size_t stride, int blocks,
                    unsigned *out) {
    DownAllPlanes(rows, weight, steps, stride, blocks, out);
}

#endif
