// Nearest and averaging (HALFTONE) scaling of a packed old image into the
// image of its new size, and the scaled sizes.  The loops are written for
// the compiler to keep the image pointers in registers and to vectorise the
// loops that run along a row.
#include "tools/resample.h"
#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include "tools/imageops.h"
#include "tools/tools.h"

namespace {

// The old column or row under the centre of new pixel d of newSize.
int NearestSource(int d, int oldSize, int newSize) {
    return static_cast<int>((2LL * d + 1) * oldSize / (2LL * newSize));
}

// New row `to` from old row `from` through the column table; mask keeps the
// colour bytes of a word (an 8-bit index keeps all of itself).
template <typename Pixel>
void NearestRow(Pixel *to, const Pixel *from, const int *columns, int width, Pixel mask) {
    for (int x = 0; x < width; x++) to[x] = static_cast<Pixel>(from[columns[x]] & mask);
}

// A new row whose old rows (nearest) or old rows and weights (averaging)
// are those of the row above it is a copy of that row.
void CopyRowAbove(int index, int y) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.bits == 32) {
        unsigned *row = ZUL_Pixels32[index] + static_cast<std::size_t>(y) * slot.width;
        std::memcpy(row, row - slot.width, 4 * static_cast<std::size_t>(slot.width));
    } else {
        const std::size_t stride = EightBitStride(slot.width);
        unsigned char *row = ZUL_Pixels8[index] + static_cast<std::size_t>(y) * stride;
        std::memcpy(row, row - stride, static_cast<std::size_t>(slot.width));
    }
}

int FillNearest(int index, const void *old, int oldWidth, int oldHeight) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const int width = slot.width, height = slot.height;
    int *columns = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(width)));
    if (!columns) return 3;
    for (int x = 0; x < width; x++) columns[x] = NearestSource(x, oldWidth, width);
    unsigned *words = slot.bits == 32 ? ZUL_Pixels32[index] : nullptr;
    unsigned char *bytes = slot.bits == 32 ? nullptr : ZUL_Pixels8[index];
    const std::size_t stride = slot.bits == 32 ? static_cast<std::size_t>(width) : EightBitStride(width);
    int previous = -1;
    for (int y = 0; y < height; y++) {
        const int source = NearestSource(y, oldHeight, height);
        const std::size_t from = static_cast<std::size_t>(source) * oldWidth, to = static_cast<std::size_t>(y) * stride;
        if (source == previous)
            CopyRowAbove(index, y);
        else if (words)
            NearestRow(words + to, static_cast<const unsigned *>(old) + from, columns, width, 0x00FFFFFFu);
        else
            NearestRow(bytes + to, static_cast<const unsigned char *>(old) + from, columns, width,
                       static_cast<unsigned char>(0xFF));
        previous = source;
    }
    std::free(columns);
    return 0;
}

// The old pixels that each new pixel of one axis covers, with weights in
// 256ths that sum to 256: new pixel d covers [d * oldSize, (d + 1) * oldSize)
// and old pixel s covers [s * newSize, (s + 1) * newSize), both in units of
// 1 / newSize of an old pixel.  Each old pixel weighs its share of the span
// rounded down; the largest (the first of equals) takes what is left.
struct AxisTaps {
    int maxCount;
    int most;     // the largest count
    int *first;
    int *count;
    int *weight;  // maxCount per new pixel, 0 past its count
};

void FreeTaps(AxisTaps *t) {
    std::free(t->first);
    std::free(t->count);
    std::free(t->weight);
}

int BuildTaps(int oldSize, int newSize, AxisTaps *t) {
    t->maxCount = oldSize / newSize + 2;
    t->first = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(newSize)));
    t->count = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(newSize)));
    t->weight = static_cast<int *>(std::calloc(static_cast<std::size_t>(newSize) * t->maxCount, sizeof(int)));
    if (!t->first || !t->count || !t->weight) return 3;
    t->most = 1;
    for (int d = 0; d < newSize; d++) {
        const long long lo = static_cast<long long>(d) * oldSize, hi = lo + oldSize;
        const int first = static_cast<int>(lo / newSize), last = static_cast<int>((hi - 1) / newSize);
        int *w = t->weight + static_cast<std::size_t>(d) * t->maxCount;
        int sum = 0, largest = 0;
        for (int s = first; s <= last; s++) {
            const long long from = std::max(lo, static_cast<long long>(s) * newSize);
            const long long to = std::min(hi, static_cast<long long>(s + 1) * newSize);
            w[s - first] = static_cast<int>((to - from) * 256 / oldSize);
            sum += w[s - first];
            if (w[s - first] > w[largest]) largest = s - first;
        }
        w[largest] += 256 - sum;
        t->first[d] = first;
        t->count[d] = last - first + 1;
        t->most = std::max(t->most, t->count[d]);
    }
    return 0;
}

// True when new pixels a and b take the same old pixels with the same weights.
bool SameTaps(const AxisTaps &t, int a, int b) {
    if (t.first[a] != t.first[b] || t.count[a] != t.count[b]) return false;
    return std::memcmp(t.weight + static_cast<std::size_t>(a) * t.maxCount,
                       t.weight + static_cast<std::size_t>(b) * t.maxCount, sizeof(int) * t.count[a]) == 0;
}

// The table entry nearest to a colour (squared distance, first of equals),
// remembered in a small cache because averaged colours repeat.
struct NearestEntry {
    const int *palette;
    unsigned cachedColor[1024];
    unsigned char cachedIndex[1024];
    bool cached[1024];
};

unsigned char NearestIndex(NearestEntry *n, unsigned color) {
    const unsigned slot = (color ^ (color >> 10) ^ (color >> 20)) & 1023u;
    if (n->cached[slot] && n->cachedColor[slot] == color) return n->cachedIndex[slot];
    const int r = (color >> 16) & 0xFF, g = (color >> 8) & 0xFF, b = color & 0xFF;
    int best = 0, bestDistance = 0x7FFFFFFF;
    for (int i = 0; i < 256; i++) {
        const int c = n->palette[i];
        const int dr = ((c >> 16) & 0xFF) - r, dg = ((c >> 8) & 0xFF) - g, db = (c & 0xFF) - b;
        const int distance = dr * dr + dg * dg + db * db;
        if (distance < bestDistance) {
            bestDistance = distance;
            best = i;
        }
    }
    n->cached[slot] = true;
    n->cachedColor[slot] = color;
    n->cachedIndex[slot] = static_cast<unsigned char>(best);
    return static_cast<unsigned char>(best);
}

// Averaging goes across first, then down.  Across, each old row a new row
// needs is summed once, tap by tap: the loop runs along the new row, taking
// each new pixel's old pixel and weight for that tap and adding the weighted
// colour bytes to the pixel's sums; each colour byte's sum of
// weight * byte stays below 65536, as the weights add up to 256.  The sums
// are kept in a ring that holds every old row a new row takes.  Down, each
// new row sums its old rows' sums, weighted, and rounds: (32768 + the sum)
// / 65536.  The same sums of weight products as the definition (FillScaled),
// so the same results.
struct Averaging {
    AxisTaps across, down;
    // Tap k of new pixel x at k * new width + x: its old pixel and weight; a
    // pixel with fewer taps has the rest on its first old pixel at weight 0.
    int *tapSource;
    unsigned short *tapWeight;
    unsigned *oldRow;           // an 8-bit image's old row as colour words
    unsigned short *ring;       // down.most rows of 3 * new width sums: blue, green, red
    int *ringRow;               // the old row held in each place, -1 none
    const unsigned short **downRows;  // down.most + 1: the sums of a new row's old rows
    unsigned short *downWeights;      // and their weights
    unsigned *rounding;               // 3 * new width times 32768
    unsigned *downSums;               // 3 * new width: that and the sums of its third and later old rows
    unsigned *words;            // an 8-bit image's new row as colour words
    NearestEntry *nearest;
};

void FreeAveraging(Averaging *a) {
    FreeTaps(&a->across);
    FreeTaps(&a->down);
    std::free(a->tapSource);
    std::free(a->tapWeight);
    std::free(a->oldRow);
    std::free(a->ring);
    std::free(a->ringRow);
    std::free(a->downRows);
    std::free(a->downWeights);
    std::free(a->rounding);
    std::free(a->downSums);
    std::free(a->words);
    std::free(a->nearest);
}

int ReserveAveraging(Averaging *a, int oldWidth, int oldHeight, int newWidth, int newHeight, int bits, const int *palette) {
    if (BuildTaps(oldWidth, newWidth, &a->across) || BuildTaps(oldHeight, newHeight, &a->down)) return 3;
    const std::size_t width = static_cast<std::size_t>(newWidth), most = static_cast<std::size_t>(a->across.most);
    a->tapSource = static_cast<int *>(std::malloc(sizeof(int) * most * width));
    a->tapWeight = static_cast<unsigned short *>(std::malloc(sizeof(unsigned short) * most * width));
    a->oldRow = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * static_cast<std::size_t>(oldWidth)));
    a->ring = static_cast<unsigned short *>(std::malloc(sizeof(unsigned short) * 3 * width * a->down.most));
    a->ringRow = static_cast<int *>(std::malloc(sizeof(int) * static_cast<std::size_t>(a->down.most)));
    a->downSums = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * 3 * width));
    a->rounding = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * 3 * width));
    const std::size_t rows = static_cast<std::size_t>(a->down.most) + 1;
    a->downRows = static_cast<const unsigned short **>(std::malloc(sizeof(unsigned short *) * rows));
    a->downWeights = static_cast<unsigned short *>(std::malloc(sizeof(unsigned short) * rows));
    if (!a->tapSource || !a->tapWeight || !a->oldRow || !a->ring || !a->ringRow || !a->downSums || !a->downRows ||
        !a->downWeights || !a->rounding)
        return 3;
    for (std::size_t i = 0; i < 3 * width; i++) a->rounding[i] = 32768;
    for (std::size_t k = 0; k < most; k++)
        for (std::size_t x = 0; x < width; x++) {
            const bool tap = static_cast<int>(k) < a->across.count[x];
            a->tapSource[k * width + x] = a->across.first[x] + (tap ? static_cast<int>(k) : 0);
            a->tapWeight[k * width + x] = static_cast<unsigned short>(a->across.weight[x * a->across.maxCount + k]);
        }
    for (int i = 0; i < a->down.most; i++) a->ringRow[i] = -1;
    if (bits == 8) {
        a->words = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * width));
        a->nearest = static_cast<NearestEntry *>(std::calloc(1, sizeof(NearestEntry)));
        if (!a->words || !a->nearest) return 3;
        a->nearest->palette = palette;
    }
    return 0;
}

// Old row s summed across into sums (blue, green and red, each new width).
void SumAcross(Averaging *a, const void *old, int bits, int oldWidth, const int *palette, int s, int newWidth,
               unsigned short *sums) {
    const std::size_t row = static_cast<std::size_t>(s) * oldWidth;
    const unsigned *from = static_cast<const unsigned *>(old) + row;
    if (bits == 8) {
        const unsigned char *indexes = static_cast<const unsigned char *>(old) + row;
        for (int x = 0; x < oldWidth; x++) a->oldRow[x] = static_cast<unsigned>(palette[indexes[x]]);
        from = a->oldRow;
    }
    unsigned short *blue = sums, *green = sums + newWidth, *red = sums + 2 * newWidth;
    std::memset(sums, 0, sizeof(unsigned short) * 3 * static_cast<std::size_t>(newWidth));
    for (int k = 0; k < a->across.most; k++) {
        const int *source = a->tapSource + static_cast<std::size_t>(k) * newWidth;
        const unsigned short *weight = a->tapWeight + static_cast<std::size_t>(k) * newWidth;
        for (int x = 0; x < newWidth; x++) {
            const unsigned c = from[source[x]];
            blue[x] = static_cast<unsigned short>(blue[x] + static_cast<unsigned short>(c & 0xFFu) * weight[x]);
            green[x] = static_cast<unsigned short>(green[x] + static_cast<unsigned short>((c >> 8) & 0xFFu) * weight[x]);
            red[x] = static_cast<unsigned short>(red[x] + static_cast<unsigned short>((c >> 16) & 0xFFu) * weight[x]);
        }
    }
}

// The across sums of old row s, from the ring or made into it.
const unsigned short *AcrossSums(Averaging *a, const void *old, int bits, int oldWidth, const int *palette, int s,
                                 int newWidth) {
    const int place = s % a->down.most;
    unsigned short *sums = a->ring + static_cast<std::size_t>(place) * 3 * newWidth;
    if (a->ringRow[place] != s) {
        SumAcross(a, old, bits, oldWidth, palette, s, newWidth, sums);
        a->ringRow[place] = s;
    }
    return sums;
}

// New row y as colour words: its old rows' across sums, weighted, summed
// down and rounded.  The first two old rows of weight above 0 (the second
// of weight 0 when there is one) are summed in the loop that writes the new
// row; any more are summed first, two at a time.
void SumDown(Averaging *a, const void *old, int bits, int oldWidth, const int *palette, int y, int newWidth,
             unsigned *out) {
    const unsigned short **rows = a->downRows;
    unsigned short *weights = a->downWeights;
    int n = 0;
    const int *weight = a->down.weight + static_cast<std::size_t>(y) * a->down.maxCount;
    for (int k = 0; k < a->down.count[y]; k++) {
        if (weight[k] == 0) continue;
        rows[n] = AcrossSums(a, old, bits, oldWidth, palette, a->down.first[y] + k, newWidth);
        weights[n++] = static_cast<unsigned short>(weight[k]);
    }
    if (n % 2) {
        rows[n] = rows[n - 1];
        weights[n++] = 0;
    }
    // The rounding and the old rows after the first two.
    const std::size_t planes = 3 * static_cast<std::size_t>(newWidth);
    const unsigned *base = a->rounding;
    for (int j = 2; j < n; j += 2) {
        const unsigned short *p = rows[j], *q = rows[j + 1], wp = weights[j], wq = weights[j + 1];
        for (std::size_t i = 0; i < planes; i++)
            a->downSums[i] = base[i] + static_cast<unsigned>(p[i] * wp) + static_cast<unsigned>(q[i] * wq);
        base = a->downSums;
    }
    const unsigned short *p = rows[0], *q = rows[1], wp = weights[0], wq = weights[1];
    const std::size_t g = static_cast<std::size_t>(newWidth), r = 2 * g;
    for (int x = 0; x < newWidth; x++) {
        const unsigned blue = base[x] + static_cast<unsigned>(p[x] * wp) + static_cast<unsigned>(q[x] * wq);
        const unsigned green = base[g + x] + static_cast<unsigned>(p[g + x] * wp) + static_cast<unsigned>(q[g + x] * wq);
        const unsigned red = base[r + x] + static_cast<unsigned>(p[r + x] * wp) + static_cast<unsigned>(q[r + x] * wq);
        out[x] = ((red >> 16) << 16) | ((green >> 16) << 8) | (blue >> 16);
    }
}

int FillAveraged(int index, const void *old, int oldWidth, int oldHeight, const int *palette) {
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const int width = slot.width, height = slot.height, bits = slot.bits;
    Averaging a = {};
    const int result = ReserveAveraging(&a, oldWidth, oldHeight, width, height, bits, palette);
    unsigned *words = bits == 32 ? ZUL_Pixels32[index] : nullptr;
    unsigned char *bytes = bits == 32 ? nullptr : ZUL_Pixels8[index];
    const std::size_t stride8 = EightBitStride(width);
    for (int y = 0; result == 0 && y < height; y++) {
        if (y > 0 && SameTaps(a.down, y, y - 1)) {
            CopyRowAbove(index, y);
            continue;
        }
        if (words) {
            SumDown(&a, old, bits, oldWidth, palette, y, width, words + static_cast<std::size_t>(y) * width);
        } else {
            SumDown(&a, old, bits, oldWidth, palette, y, width, a.words);
            unsigned char *to = bytes + static_cast<std::size_t>(y) * stride8;
            for (int x = 0; x < width; x++) to[x] = NearestIndex(a.nearest, a.words[x]);
        }
    }
    FreeAveraging(&a);
    return result;
}

}  // namespace

int FillScaled(int index, const void *oldPixels, int oldWidth, int oldHeight, int averaging, const int *palette) {
    if (!LiveImageSlot(index) || oldPixels == nullptr || oldWidth <= 0 || oldHeight <= 0) return 1;
    if (ZUL_ImageSlots[index].bits == 8 && averaging && palette == nullptr) return 1;
    if (averaging) return FillAveraged(index, oldPixels, oldWidth, oldHeight, palette);
    return FillNearest(index, oldPixels, oldWidth, oldHeight);
}

int ScaledSize(int size, int permille) {
    const long long scaled = (static_cast<long long>(size) * permille + 500) / 1000;
    if (scaled < 1) return 1;
    return scaled > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int>(scaled);
}
