// The turns and scalings defined pixel by pixel, as plainly as they can be
// written, for the tests to hold the image operations against: each gives
// the new image's pixels packed (x + y * width), 8-bit values as 0..255.
#ifndef ZUL_TESTS_IMAGEOPS_REFERENCE_H
#define ZUL_TESTS_IMAGEOPS_REFERENCE_H

#include <cstddef>
#include <utility>
#include <vector>

namespace reference {

// Old pixel i of a packed old image of words or bytes.
inline unsigned OldPixel(const void *old, int bits, std::size_t i) {
    return bits == 32 ? static_cast<const unsigned *>(old)[i] : static_cast<const unsigned char *>(old)[i];
}

// Clockwise new (x, y) = old (y, oldHeight - 1 - x); counter-clockwise new
// (x, y) = old (oldWidth - 1 - y, x); the new image is oldHeight wide.
inline std::vector<unsigned> Turned(const void *old, int bits, int oldWidth, int oldHeight, bool clockwise) {
    std::vector<unsigned> out;
    for (int y = 0; y < oldWidth; y++)
        for (int x = 0; x < oldHeight; x++) {
            const int ox = clockwise ? y : oldWidth - 1 - y, oy = clockwise ? oldHeight - 1 - x : x;
            out.push_back(OldPixel(old, bits, static_cast<std::size_t>(oy) * oldWidth + ox));
        }
    return out;
}

// The old pixels under new pixel d of one axis and their weights in 256ths:
// each old pixel its share of the new pixel's span rounded down, the first
// of the largest shares raised so that they add up to 256.
inline std::vector<std::pair<int, int>> Weights(int d, int oldSize, int newSize) {
    // In units of 1 / newSize old pixels, new pixel d spans [lo, hi).
    const long long lo = static_cast<long long>(d) * oldSize, hi = lo + oldSize;
    std::vector<std::pair<int, int>> taps;
    int sum = 0;
    std::size_t largest = 0;
    for (long long s = lo / newSize; s * newSize < hi; s++) {
        const long long a = s * newSize > lo ? s * newSize : lo, b = (s + 1) * newSize < hi ? (s + 1) * newSize : hi;
        taps.push_back({static_cast<int>(s), static_cast<int>((b - a) * 256 / oldSize)});
        sum += taps.back().second;
        if (taps.back().second > taps[largest].second) largest = taps.size() - 1;
    }
    taps[largest].second += 256 - sum;
    return taps;
}

// The first palette entry of least squared distance to colour c.
inline unsigned NearestEntry(const int *palette, unsigned c) {
    int best = 0;
    long long bestDistance = -1;
    for (int i = 0; i < 256; i++) {
        long long distance = 0;
        for (int shift : {0, 8, 16}) {
            const long long d = ((palette[i] >> shift) & 0xFF) - static_cast<long long>((c >> shift) & 0xFF);
            distance += d * d;
        }
        if (bestDistance < 0 || distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    return static_cast<unsigned>(best);
}

// Nearest: the old pixel under the centre of each new pixel, words without
// their fourth byte.  Averaging: each colour byte (32768 + the sum over the
// covered old pixels of x weight * y weight * byte) / 65536, of the old
// colours (an 8-bit image's through palette), mapped back to the nearest
// entry for an 8-bit image.
inline std::vector<unsigned> Scaled(const void *old, int bits, int oldWidth, int oldHeight, int newWidth, int newHeight,
                                    bool averaging, const int *palette) {
    std::vector<unsigned> out;
    for (int y = 0; y < newHeight; y++)
        for (int x = 0; x < newWidth; x++) {
            if (!averaging) {
                const long long ox = (2LL * x + 1) * oldWidth / (2LL * newWidth);
                const long long oy = (2LL * y + 1) * oldHeight / (2LL * newHeight);
                const unsigned p = OldPixel(old, bits, static_cast<std::size_t>(oy * oldWidth + ox));
                out.push_back(bits == 32 ? p & 0x00FFFFFFu : p);
                continue;
            }
            unsigned long long sum[3] = {32768, 32768, 32768};
            for (const auto &ty : Weights(y, oldHeight, newHeight))
                for (const auto &tx : Weights(x, oldWidth, newWidth)) {
                    unsigned c = OldPixel(old, bits, static_cast<std::size_t>(ty.first) * oldWidth + tx.first);
                    if (bits == 8) c = static_cast<unsigned>(palette[c]);
                    for (int k = 0; k < 3; k++)
                        sum[k] += static_cast<unsigned long long>(tx.second) * ty.second * ((c >> (8 * k)) & 0xFF);
                }
            const unsigned colour = static_cast<unsigned>((sum[2] >> 16) << 16 | (sum[1] >> 16) << 8 | sum[0] >> 16);
            out.push_back(bits == 32 ? colour : NearestEntry(palette, colour));
        }
    return out;
}

}  // namespace reference

#endif
