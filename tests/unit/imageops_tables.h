// The tables of sizes, depths, factors and modes that the image operation
// tests walk, and the outputs of every operation on them as hashes of the
// whole image memory (padding included), against the values recorded from
// the program before its loops were rewritten, so that a change of a single
// output byte shows.  Turns and flips are hashed without the fourth byte of
// 32-bit words, which they once cleared and now keep.  Used by the unit
// tests and, on the worker thread, by the Windows program's tests.
#ifndef ZUL_TESTS_IMAGEOPS_TABLES_H
#define ZUL_TESTS_IMAGEOPS_TABLES_H

#include <gtest/gtest.h>
#include <cstring>
#include <utility>
#include <vector>
#include "tests/unit/tools_image.h"
#include "tools/imageops.h"
#include "tools/patterns.h"
#include "tools/resample.h"

namespace opstables {

// Old image sizes: single pixels, single rows and columns, sizes inside and
// either side of 16 and of a tile of 32, 8-bit rows with every amount of
// padding.
const int kOddSizes[][2] = {{1, 1}, {1, 9}, {9, 1}, {1, 40}, {40, 1}, {3, 2}, {4, 4}, {15, 17},
                            {16, 16}, {17, 15}, {33, 65}, {65, 33}, {70, 37}, {129, 66}, {200, 3}};

// A packed old image of distinct-looking values (the fourth byte set, as a
// loaded file leaves it) as words, and its low bytes.
inline std::vector<unsigned> OldWords(int w, int h) {
    std::vector<unsigned> v(static_cast<size_t>(w) * h);
    unsigned seed = 777u + static_cast<unsigned>(w * 31 + h);
    for (auto &c : v) {
        seed = seed * 1103515245u + 12345u;
        c = seed ^ (seed >> 13);
    }
    return v;
}

// A packed old image: its words and, for an 8-bit image, their low bytes.
struct OldImage {
    explicit OldImage(std::vector<unsigned> w) : words(std::move(w)), bytes(words.begin(), words.end()) {}
    const void *Pixels(int bits) const { return bits == 32 ? static_cast<const void *>(words.data()) : bytes.data(); }
    std::vector<unsigned> words;
    std::vector<unsigned char> bytes;
};

// Calls turn(w, h, bits, clockwise, old) for every size of the table, both
// depths and both ways round, old the packed image of OldWords(w, h).
template <typename Turn>
void ForEveryTurn(Turn turn) {
    for (const auto &size : kOddSizes)
        for (int bits : {32, 8})
            for (int clockwise : {1, 0}) {
                const OldImage old(OldWords(size[0], size[1]));
                turn(size[0], size[1], bits, clockwise, old.Pixels(bits));
            }
}

// The scalings of the tables, each as scale(words, w, h, newWidth,
// newHeight, bits, averaging, palette): the old image's packed words (their
// low bytes for an 8-bit image) of w x h and what it becomes.
//
// Every size of the table at the menu's factors and beyond, both modes.
template <typename Scale>
void ForEveryTableScaling(Scale scale) {
    int palette[256];
    for (int i = 0; i < 256; i++) palette[i] = static_cast<int>((static_cast<unsigned>(i) * 2654435761u) >> 8);
    for (const auto &size : kOddSizes)
        for (int permille : {500, 707, 1414, 2000, 333, 3000})
            for (int bits : {32, 8})
                for (int averaging : {0, 1})
                    scale(OldWords(size[0], size[1]), size[0], size[1], ScaledSize(size[0], permille),
                          ScaledSize(size[1], permille), bits, averaging, palette);
}

// Many old rows or columns to a new one: wide tap sets on either axis.
template <typename Scale>
void ForEveryStrongShrink(Scale scale) {
    const int cases[][4] = {{200, 3, 1, 1}, {129, 150, 3, 2}, {33, 200, 7, 1}, {150, 9, 1, 7}, {200, 130, 2, 3}};
    int palette[256];
    for (int i = 0; i < 256; i++) palette[i] = i * 0x010203;
    for (const auto &c : cases)
        for (int bits : {32, 8}) scale(OldWords(c[0], c[1]), c[0], c[1], c[2], c[3], bits, 1, palette);
}

// Averaging at the ends of every sum: full-width rows at the two root-2
// factors; factors either side of eight new pixels' taps filling 16 old
// ones; a weight of 256 beside a tap of 0 (999 of 1000); exact doubling;
// strong shrinks; each in black, white, white with the fourth byte set, and
// black and white in turn.
template <typename Scale>
void ForEveryColourEnd(Scale scale) {
    const int cases[][4] = {{1920, 4, 1357, 3}, {1920, 3, 2715, 4}, {100, 7, 54, 5}, {100, 7, 52, 5}, {1000, 2, 999, 2},
                            {17, 3, 34, 6},     {31, 5, 16, 3},     {45, 40, 40, 2}, {3, 1, 50, 1}};
    const unsigned colours[][2] = {{0, 0}, {0x00FFFFFFu, 0x00FFFFFFu}, {0xFFFFFFFFu, 0xFFFFFFFFu}, {0, 0x00FFFFFFu}};
    int palette[256];
    for (int i = 0; i < 256; i++) palette[i] = i % 2 ? 0x00FFFFFF : 0;
    for (const auto &c : cases)
        for (const auto &colour : colours)
            for (int bits : {32, 8}) {
                std::vector<unsigned> words(static_cast<size_t>(c[0]) * c[1]);
                for (size_t i = 0; i < words.size(); i++) words[i] = colour[i % 2];
                scale(words, c[0], c[1], c[2], c[3], bits, 1, palette);
            }
}

// FNV-1a over bytes.
struct Hash {
    unsigned long long h = 1469598103934665603ull;
    void Add(const unsigned char *p, size_t n) {
        for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 1099511628211ull;
    }
};

// The memory of a test image, 32-bit words taken without their fourth byte
// when `colourOnly`.
inline void AddImage(Hash *hash, TestImage &image, bool colourOnly) {
    std::vector<unsigned char> m = image.Snapshot();
    if (colourOnly && image.bits() == 32)
        for (size_t i = 3; i < m.size(); i += 4) m[i] = 0;
    hash->Add(m.data(), m.size());
}

inline unsigned long long HashPatterns() {
    Hash hash;
    for (const auto &size : kOddSizes)
        for (int bits : {32, 8})
            for (auto pattern : {PatternRgb, PatternHsv, PatternYcrcb, PatternYuv, PatternYiq, DrawGreyRamps}) {
                TestImage image(bits, size[0], size[1]);
                pattern();
                AddImage(&hash, image, false);
            }
    return hash.h;
}

inline void FillOld(TestImage &image) {
    const std::vector<unsigned> words = OldWords(image.width(), image.height());
    for (int y = 0; y < image.height(); y++)
        for (int x = 0; x < image.width(); x++) image.Set(x, y, words[static_cast<size_t>(y) * image.width() + x]);
}

inline unsigned long long HashInPlace(int (*operation)(int), bool colourOnly) {
    Hash hash;
    for (const auto &size : kOddSizes)
        for (int bits : {32, 8}) {
            TestImage image(bits, size[0], size[1]);
            std::memset(image.memory(), 0xA5, image.bytes());
            FillOld(image);
            EXPECT_EQ(operation(image.index()), 0);
            AddImage(&hash, image, colourOnly);
        }
    return hash.h;
}

inline unsigned long long HashTurns() {
    Hash hash;
    ForEveryTurn([&](int w, int h, int bits, int clockwise, const void *old) {
        TestImage turned(bits, h, w);
        std::memset(turned.memory(), 0xA5, turned.bytes());
        EXPECT_EQ(FillRotated(turned.index(), old, w, h, clockwise), 0);
        AddImage(&hash, turned, true);
    });
    return hash.h;
}

inline void HashScaling(Hash *hash, const std::vector<unsigned> &words, int w, int h, int newWidth, int newHeight, int bits,
                 int averaging, const int *palette) {
    const OldImage image(words);
    const void *old = image.Pixels(bits);
    TestImage scaled(bits, newWidth, newHeight);
    std::memset(scaled.memory(), 0xA5, scaled.bytes());
    EXPECT_EQ(FillScaled(scaled.index(), old, w, h, averaging, palette), 0);
    AddImage(hash, scaled, false);
}

inline unsigned long long HashScalings() {
    Hash hash;
    ForEveryTableScaling([&](const std::vector<unsigned> &words, int w, int h, int newWidth, int newHeight, int bits,
                             int averaging, const int *palette) {
        HashScaling(&hash, words, w, h, newWidth, newHeight, bits, averaging, palette);
    });
    return hash.h;
}

inline unsigned long long HashShrinksAndColours() {
    Hash hash;
    auto add = [&](const std::vector<unsigned> &words, int w, int h, int newWidth, int newHeight, int bits, int averaging,
                   const int *palette) { HashScaling(&hash, words, w, h, newWidth, newHeight, bits, averaging, palette); };
    ForEveryStrongShrink(add);
    ForEveryColourEnd(add);
    // Full-width rows and a full HD frame at every size of the menu, both modes.
    int palette[256];
    for (int i = 0; i < 256; i++) palette[i] = i % 2 ? 0x00FFFFFF : 0;
    for (int permille : {500, 707, 1414, 2000})
        for (int averaging : {0, 1})
            for (int bits : {32, 8})
                add(OldWords(1920, 6), 1920, 6, ScaledSize(1920, permille), ScaledSize(6, permille), bits, averaging, palette);
    for (int permille : {500, 707, 1414, 2000})
        for (int bits : {32, 8})
            for (int averaging : {0, 1})
                add(OldWords(1920, 1080), 1920, 1080, ScaledSize(1920, permille), ScaledSize(1080, permille), bits, averaging,
                    palette);
    return hash.h;
}

inline void ExpectTheRecordedBytes() {
    EXPECT_EQ(HashPatterns(), 0x5e9e7729e8926c05ull);
    EXPECT_EQ(HashInPlace(InvertImage, false), 0x1f8e2f6e99cffc93ull);
    EXPECT_EQ(HashInPlace(FlipImageHorizontal, true), 0x7f07805e5408e193ull);
    EXPECT_EQ(HashInPlace(FlipImageVertical, true), 0x581905e732c3f401ull);
    EXPECT_EQ(HashTurns(), 0x85b71499f1f022f5ull);
    EXPECT_EQ(HashScalings(), 0x917474a71a87fa53ull);
    EXPECT_EQ(HashShrinksAndColours(), 0x336bd5388e7d9a5bull);
}

}  // namespace opstables

#endif
