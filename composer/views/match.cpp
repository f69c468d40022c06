// One matching pass at a picture's own size, and the survey of a pair that
// finds its disparity range and whether its rows correspond.
#include <algorithm>
#include <cmath>
#include <memory>

#include "composer/views/disparity.h"
#include "composer/views/matching.h"

namespace {

const float CHECK_TOLERANCE = 1.0f;
const int SPECKLE_PIXELS_PER_MP = 400;   // islands smaller are removed, but
const int SPECKLE_LEAST_PIXELS = 100;    // never fewer than this
const int SURVEY_WIDTH = 192;        // the range is surveyed at about this width
const int ROWS_WIDTH = 480;          // rows are compared at about this width

void MakeMap(int width, int height, DisparityMap *map)
{
    map->width = width;
    map->height = height;
    map->values.assign((size_t)width * height, NAN);
}

void CensusOf(const StereoPicture &p, std::vector<uint8_t> *grey, std::vector<uint64_t> *codes, int threads)
{
    GreyOf(p, grey, threads);
    codes->resize(grey->size());
    CensusCodes(grey->data(), p.width, p.height, codes->data(), threads);
}

} // namespace

void MatchPair(const StereoPicture &l, const StereoPicture &r, int minDisparity, int count, int threads,
               DisparityWorkspace *workspace, DisparityMap *left, DisparityMap *right)
{
    const int w = l.width, h = l.height;
    const size_t n = (size_t)w * h;
    std::vector<uint8_t> greyLeft, greyRight;
    std::vector<uint64_t> codesLeft, codesRight;
    CensusOf(l, &greyLeft, &codesLeft, threads);
    CensusOf(r, &greyRight, &codesRight, threads);
    // The volumes are written in full before they are read: new ones are
    // left uninitialised so that they cost no pass of their own.
    std::unique_ptr<uint8_t[]> newCosts;
    std::unique_ptr<uint16_t[]> newSums;
    uint8_t *costs;
    uint16_t *sums;
    if (workspace) {
        // Grown without keeping the old contents (never two volumes at once).
        if (workspace->costs.size() < n * count) {
            std::vector<uint8_t>().swap(workspace->costs);
            workspace->costs.resize(n * count);
        }
        if (workspace->sums.size() < n * count) {
            std::vector<uint16_t>().swap(workspace->sums);
            workspace->sums.resize(n * count);
        }
        costs = workspace->costs.data();
        sums = workspace->sums.data();
    } else {
        newCosts.reset(new uint8_t[n * count]);
        newSums.reset(new uint16_t[n * count]);
        costs = newCosts.get();
        sums = newSums.get();
    }
    MatchingCosts(codesLeft.data(), codesRight.data(), w, h, minDisparity, count, costs, threads);
    MakeMap(w, h, left);
    MakeMap(w, h, right);
    AggregateCosts(costs, greyLeft.data(), w, h, minDisparity, count, DefaultPenalties(), sums, left->values.data(),
                   right->values.data(), threads);
}

float CheckMaps(DisparityMap *left, DisparityMap *right, int threads)
{
    CheckLeftRight(left, right, CHECK_TOLERANCE, threads);
    const double pixels = (double)left->width * left->height;
    const int speckle = std::max(SPECKLE_LEAST_PIXELS, (int)(pixels * SPECKLE_PIXELS_PER_MP / 1e6));
    // The two maps at once: the removal runs on one thread each.
    ForEachPiece(threads, 2, 1, [&](int map, int) { RemoveSpeckles(map ? right : left, 1.0f, speckle); });
    size_t matched = 0;
    for (float v : left->values) matched += !std::isnan(v);
    return (float)matched / (float)left->values.size();
}

namespace {

struct ShrunkPair {
    int width, height;
    std::vector<uint32_t> left, right;
    StereoPicture Left() const { return {width, height, left.data()}; }
    StereoPicture Right() const { return {width, height, right.data()}; }
};

void ShrinkPair(const StereoPicture &l, const StereoPicture &r, int atMostWidth, int threads, ShrunkPair *out)
{
    const double f = std::min(1.0, (double)atMostWidth / l.width);
    out->width = std::max(16, (int)std::lround(l.width * f));
    out->height = std::max(16, (int)std::lround(l.height * f));
    ShrinkPicture(l, out->width, out->height, &out->left, threads);
    ShrinkPicture(r, out->width, out->height, &out->right, threads);
}

// Census distance of two 15 x 13 neighbourhoods: the codes of 3 x 3 pixels
// 3 apart (each code holds its own 9 x 7 window).
template <unsigned (*Count)(uint64_t)>
ZUL_ALWAYS_INLINE unsigned PatchDistance(const uint64_t *a, const uint64_t *b, int width)
{
    unsigned sum = 0;
    for (int j = -3; j <= 3; j += 3)
        for (int i = -3; i <= 3; i += 3) sum += Count(a[j * width + i] ^ b[j * width + i]);
    return sum;
}

// Where the patch of left (x, y) matches distinctly best over the range and
// `reach` rows either way: its row offset, or -1000.
struct PatchSearch {
    const uint64_t *left, *right;
    int width, height, margin, reach, minDisparity, maxDisparity;
};

template <unsigned (*Count)(uint64_t)>
ZUL_ALWAYS_INLINE int BestRowOffset(const PatchSearch &s, int x, int y)
{
    const int w = s.width, h = s.height, margin = s.margin;
    const uint64_t *a = s.left + (size_t)y * w + x;
    unsigned best = ~0u, second = ~0u;
    int bestDy = 0, bestDx = 0;
    for (int dy = -s.reach; dy <= s.reach; ++dy) {
        const int ry = y + dy;
        if (ry < margin || ry >= h - margin) continue;
        for (int d = s.minDisparity; d <= s.maxDisparity; ++d) {
            const int rx = x - d;
            if (rx < margin || rx >= w - margin) continue;
            const unsigned c = PatchDistance<Count>(a, s.right + (size_t)ry * w + rx, w);
            if (c < best) {
                if (std::abs(dy - bestDy) > 1 || std::abs(d - bestDx) > 1) second = best;
                best = c;
                bestDy = dy;
                bestDx = d;
            } else if (c < second && (std::abs(dy - bestDy) > 1 || std::abs(d - bestDx) > 1)) {
                second = c;
            }
        }
    }
    return best != ~0u && second != ~0u && best * 10 < second * 7 ? bestDy : -1000;
}

int BestRowOffsetPlain(const PatchSearch &s, int x, int y) { return BestRowOffset<BitsSet>(s, x, y); }

ZUL_COUNT_TARGET int BestRowOffsetCounted(const PatchSearch &s, int x, int y)
{
    return BestRowOffset<CountInstruction>(s, x, y);
}

// The vertical offset of the right picture against the left (rows), the
// median over distinct patches on a grid, each matched over the range and
// a band of rows; NAN when too few patches match distinctly.
float RowOffset(const ShrunkPair &p, int minDisparity, int maxDisparity, int threads)
{
    const int w = p.width, h = p.height, reach = std::max(6, h * 8 / 100);
    std::vector<uint8_t> grey;
    std::vector<uint64_t> left, right;
    CensusOf(p.Left(), &grey, &left, threads);
    CensusOf(p.Right(), &grey, &right, threads);
    const int margin = 4, step = std::max(8, std::min(w, h) / 10);
    const int pointsPerRow = std::max(0, (w - 2 * margin) / step + 1);
    std::vector<int> found((size_t)std::max(0, (h - 2 * margin) / step + 1) * pointsPerRow, -1000);
    const PatchSearch search = {left.data(), right.data(), w, h, margin, reach, minDisparity, maxDisparity};
    auto bestRow = HasCountInstruction() ? BestRowOffsetCounted : BestRowOffsetPlain;
    ForEachPiece(threads, (int)found.size(), 4, [&](int from, int to) {
        for (int n = from; n < to; ++n) {
            const int x = margin + (n % pointsPerRow) * step, y = margin + (n / pointsPerRow) * step;
            if (x < w - margin && y < h - margin) found[n] = bestRow(search, x, y);
        }
    });
    std::vector<int> offsets;
    for (int v : found)
        if (v != -1000) offsets.push_back(v);
    if (offsets.size() < 8) return NAN;
    std::nth_element(offsets.begin(), offsets.begin() + offsets.size() / 2, offsets.end());
    return (float)offsets[offsets.size() / 2];
}

const float MIN_MATCHED_SHARE = 0.25f;

} // namespace

float MinMatchedShare() { return MIN_MATCHED_SHARE; }

namespace {

// The disparities found at the survey size, their 1st and 99th percentiles
// (the whole reach when nothing matched), and the share matched.
struct SurveyMatch {
    ShrunkPair small;
    int low, high;
    float matched;
};

void SurveyAt(const StereoPicture &left, const StereoPicture &right, int width, int threads,
              DisparityWorkspace *workspace, SurveyMatch *m)
{
    ShrinkPair(left, right, width, threads, &m->small);
    const int reach = std::max(2, m->small.width / 3);
    DisparityMap l, r;
    MatchPair(m->small.Left(), m->small.Right(), -reach, 2 * reach + 1, threads, workspace, &l, &r);
    m->matched = CheckMaps(&l, &r, threads);
    std::vector<float> found;
    for (float v : l.values)
        if (!std::isnan(v)) found.push_back(v);
    m->low = -reach;
    m->high = reach;
    if (!found.empty()) {
        std::sort(found.begin(), found.end());
        m->low = (int)std::floor(found[found.size() / 100]);
        m->high = (int)std::ceil(found[found.size() - 1 - found.size() / 100]);
    }
}

} // namespace

int RowsApart(const StereoPicture &left, const StereoPicture &right, int minDisparity, int maxDisparity,
              int threads)
{
    ShrunkPair rows;
    ShrinkPair(left, right, ROWS_WIDTH, threads, &rows);
    const double f = (double)rows.width / left.width;
    const float offset =
        RowOffset(rows, (int)std::floor(minDisparity * f) - 1, (int)std::ceil(maxDisparity * f) + 1, threads);
    if (std::isnan(offset) || std::fabs(offset) < 2) return 0;
    return std::max(1, (int)std::lround(std::fabs(offset) * left.height / rows.height));
}

RangeSurvey SurveyRange(const StereoPicture &left, const StereoPicture &right, int threads,
                        DisparityWorkspace *workspace)
{
    RangeSurvey s = {};
    SurveyMatch m;
    SurveyAt(left, right, SURVEY_WIDTH, threads, workspace, &m);
    s.matched = m.matched;
    // Rows are compared over the range found (or all of it when little matched).
    const double back = (double)left.width / m.small.width;
    s.rowOffset = RowsApart(left, right, (int)std::floor(m.low * back), (int)std::ceil(m.high * back), threads);
    if (s.rowOffset) {
        s.status = DISPARITY_NOT_RECTIFIED;
        return s;
    }
    if (s.matched < MIN_MATCHED_SHARE) {
        s.status = DISPARITY_NO_MATCH;
        return s;
    }
    const int margin = (int)std::ceil(2 * back);
    s.minDisparity = (int)std::floor(m.low * back) - margin;
    s.maxDisparity = (int)std::ceil(m.high * back) + margin;
    return s;
}
