// Grey, census codes and their matching costs.
#include <algorithm>

#include "composer/views/matching.h"

void GreyOf(const StereoPicture &picture, std::vector<uint8_t> *grey, int threads)
{
    grey->resize((size_t)picture.width * picture.height);
    uint8_t *out = grey->data();
    ForEachPiece(threads, picture.height, 16, [&](int from, int to) {
        const uint32_t *__restrict in = picture.pixels;
        uint8_t *__restrict o = out;
        const size_t end = (size_t)to * picture.width;
        for (size_t i = (size_t)from * picture.width; i < end; ++i) {
            const uint32_t p = in[i];
            o[i] = (uint8_t)((((p >> 16) & 255) * 77 + ((p >> 8) & 255) * 150 + (p & 255) * 29 + 128) >> 8);
        }
    });
}

namespace {

enum {
    CENSUS_HALF_WIDTH = 4,
    CENSUS_HALF_HEIGHT = 3,
    CENSUS_BITS = (2 * CENSUS_HALF_WIDTH + 1) * (2 * CENSUS_HALF_HEIGHT + 1) - 1,
};

// One row of codes: each neighbour in turn over the whole row, so the inner
// loop runs along x.  Neighbour i (rows top first, the centre left out) is
// bit CENSUS_BITS - 1 - i; the bits are gathered a byte per pixel, eight
// neighbours at a time, and each byte put in place when full.
void CensusRow(const uint8_t *grey, int width, int height, int y, uint64_t *codes, uint8_t *padded, uint8_t *bits)
{
    std::fill(codes, codes + width, 0);
    std::fill(bits, bits + width, 0);
    const uint8_t *__restrict centre = grey + (size_t)y * width;
    uint8_t *__restrict b = bits;
    int bit = CENSUS_BITS;
    for (int dy = -CENSUS_HALF_HEIGHT; dy <= CENSUS_HALF_HEIGHT; ++dy) {
        const int ny = std::min(height - 1, std::max(0, y + dy));
        const uint8_t *row = grey + (size_t)ny * width;
        // The row with its edge pixels repeated CENSUS_HALF_WIDTH times.
        for (int i = 0; i < CENSUS_HALF_WIDTH; ++i) {
            padded[i] = row[0];
            padded[CENSUS_HALF_WIDTH + width + i] = row[width - 1];
        }
        std::copy(row, row + width, padded + CENSUS_HALF_WIDTH);
        for (int dx = -CENSUS_HALF_WIDTH; dx <= CENSUS_HALF_WIDTH; ++dx) {
            if (dx == 0 && dy == 0) continue;
            const uint8_t *__restrict n = padded + CENSUS_HALF_WIDTH + dx;
            for (int x = 0; x < width; ++x) b[x] = (uint8_t)(b[x] << 1 | (n[x] < centre[x]));
            if (--bit % 8 == 0) {
                for (int x = 0; x < width; ++x) codes[x] |= (uint64_t)b[x] << bit;
                std::fill(bits, bits + width, 0);
            }
        }
    }
}

} // namespace

void CensusCodes(const uint8_t *grey, int width, int height, uint64_t *codes, int threads)
{
    ForEachPiece(threads, height, 8, [&](int from, int to) {
        std::vector<uint8_t> padded((size_t)width + 2 * CENSUS_HALF_WIDTH), bits(width);
        for (int y = from; y < to; ++y)
            CensusRow(grey, width, height, y, codes + (size_t)y * width, padded.data(), bits.data());
    });
}

namespace {

// One row of costs, the bits counted by Count (always inlined, so that the
// caller's instruction set reaches Count).
template <unsigned (*Count)(uint64_t)>
ZUL_ALWAYS_INLINE void CostRow(const uint64_t *l, const uint64_t *r, int width, int minDisparity, int count,
                               uint8_t *costs)
{
    for (int x = 0; x < width; ++x) {
        uint8_t *c = costs + (size_t)x * count;
        // Right x - d lies inside for d in [x - width + 1, x].
        const int kFirst = std::min(count, std::max(0, x - width + 1 - minDisparity));
        const int kEnd = std::min(count, x - minDisparity + 1);
        int k = 0;
        for (; k < kFirst; ++k) c[k] = MATCH_OUTSIDE_COST;
        const uint64_t code = l[x];
        const uint64_t *rx = r + x - minDisparity;
        for (; k < kEnd; ++k) c[k] = (uint8_t)Count(code ^ rx[-k]);
        for (; k < count; ++k) c[k] = MATCH_OUTSIDE_COST;
    }
}

void CostRowPlain(const uint64_t *l, const uint64_t *r, int width, int minDisparity, int count, uint8_t *costs)
{
    CostRow<BitsSet>(l, r, width, minDisparity, count, costs);
}

// The same with the processor's population count, where it has one: the
// costs are a third of the matching time without it.
ZUL_COUNT_TARGET void CostRowCounted(const uint64_t *l, const uint64_t *r, int width, int minDisparity, int count,
                                     uint8_t *costs)
{
    CostRow<CountInstruction>(l, r, width, minDisparity, count, costs);
}

} // namespace

void MatchingCosts(const uint64_t *left, const uint64_t *right, int width, int height, int minDisparity, int count,
                   uint8_t *costs, int threads, bool plain)
{
    auto row = plain || !HasCountInstruction() ? CostRowPlain : CostRowCounted;
    ForEachPiece(threads, height, 8, [&](int from, int to) {
        for (int y = from; y < to; ++y)
            row(left + (size_t)y * width, right + (size_t)y * width, width, minDisparity, count,
                costs + (size_t)y * width * count);
    });
}
