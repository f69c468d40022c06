// The averaging's planar loops (imageops_planar.h) on 128-bit SSSE3
// registers, for processors without AVX2 that have the byte shuffle and
// byte multiply-add (AveragingLoopLevel).  A register holds one group of
// new pixels.
#include "tools/imageops_fast.h"

#ifdef IMAGEOPS_PLANAR
#include <cstddef>

// Every function of this file is compiled for SSSE3; it includes nothing
// after this that another file could share.
#pragma GCC target("ssse3")
#include <tmmintrin.h>

namespace {

struct Lanes {
    typedef __m128i V;
    enum { kBytes = 16 };
    static V Load(const void *p) { return _mm_loadu_si128(static_cast<const V *>(p)); }
    static void Store(void *p, V v) { _mm_storeu_si128(static_cast<V *>(p), v); }
    static V Pattern(const signed char *bytes) { return Load(bytes); }
    static V Set8(char v) { return _mm_set1_epi8(v); }
    static V Set16(short v) { return _mm_set1_epi16(v); }
    static V Set32(int v) { return _mm_set1_epi32(v); }
    static V Zero() { return _mm_setzero_si128(); }
    static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V And(V a, V b) { return _mm_and_si128(a, b); }
    static V Or(V a, V b) { return _mm_or_si128(a, b); }
    static V Xor(V a, V b) { return _mm_xor_si128(a, b); }
    static V Shuffle8(V a, V b) { return _mm_shuffle_epi8(a, b); }
    static V MaddUbs(V a, V b) { return _mm_maddubs_epi16(a, b); }
    static V Madd(V a, V b) { return _mm_madd_epi16(a, b); }
    static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
    template <int N>
    static V ShiftRight16(V a) { return _mm_srli_epi16(a, N); }
    template <int N>
    static V ShiftLeft16(V a) { return _mm_slli_epi16(a, N); }
    static V SplitOrder(V a) { return a; }  // already in order
    // Group g's window; a shared one starts where its pair's does.
    template <bool Shared>
    static V Windows(const unsigned char *plane, const int *start, int g) { return Load(plane + start[g]); }
    static void StoreWords(unsigned *out, V low, V high) {
        Store(out, low);
        Store(out + 4, high);
    }
};

}  // namespace

#include "tools/imageops_planar.h"

void SplitPlanesSsse3(const unsigned *from, int blocks, unsigned char *blue, unsigned char *green, unsigned char *red) {
    SplitPlanes(from, blocks, blue, green, red);
}

void AcrossWindowsSsse3(const unsigned char *const *planes, const WindowTaps &taps, short *const *sums) {
    AcrossAllWindows(planes, taps, sums);
}

void DownPlanesSsse3(const short *const *rows, const int *weight, int steps, std::size_t stride, int blocks,
                     unsigned *out) {
    DownAllPlanes(rows, weight, steps, stride, blocks, out);
}

#endif
