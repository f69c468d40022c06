// Depth from a pair: on scikit-image's photographed pair against its ground
// truth, on rendered planes at known disparities (also with the right camera
// exposed differently), for any number of threads, and on pairs that cannot
// be matched.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

#include "composer/views/disparity.h"
#include "composer/views/matching.h"
#include "tests/unit/stereo_fixtures.h"

namespace {

// A texture with detail at several scales, the same for a given seed.
struct Texture {
    unsigned seed;
    uint32_t At(int u, int v) const
    {
        auto noise = [&](int a, int b) {
            unsigned h = (unsigned)a * 73856093u ^ (unsigned)b * 19349663u ^ seed * 83492791u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            return (int)((h ^ (h >> 15)) & 255);
        };
        const int fine = noise(u, v), coarse = noise(u >> 3, v >> 3);
        const int g = (fine + 3 * coarse) / 4;
        return (uint32_t)g << 16 | (uint32_t)((g * 3 / 4 + 40) & 255) << 8 | (uint32_t)(255 - g);
    }
};

// A textured background plane at disparity `far` with a textured rectangle
// at disparity `near` in front of it, rendered exactly for both cameras.
struct PlanesScene {
    int width = 160, height = 120;
    int far = 4, near = 14;
    int x0 = 50, x1 = 110, y0 = 30, y1 = 90;   // the rectangle in the left picture
    std::vector<uint32_t> left, right;
    std::vector<float> truth;                    // left disparity, inf where occluded

    void Render(double gain = 1, int offset = 0)
    {
        const Texture back = {1}, front = {2};
        left.resize((size_t)width * height);
        right.resize(left.size());
        truth.resize(left.size());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool inFront = y >= y0 && y < y1 && x >= x0 && x < x1;
                left[(size_t)y * width + x] = inFront ? front.At(x, y) : back.At(x, y);
                // Right x shows left x + d: the rectangle moved by near.
                const bool rightFront = y >= y0 && y < y1 && x + near >= x0 && x + near < x1;
                right[(size_t)y * width + x] = Exposed(rightFront ? front.At(x + near, y) : back.At(x + far, y),
                                                       gain, offset);
                // Background seen by the left camera, hidden by the rectangle in the right.
                const bool hidden = !inFront && y >= y0 && y < y1 && x - far + near >= x0 && x - far + near < x1;
                truth[(size_t)y * width + x] = inFront ? (float)near : hidden ? INFINITY : (float)far;
            }
    }
    static uint32_t Exposed(uint32_t p, double gain, int offset)
    {
        uint32_t out = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int c = (int)std::lround(((p >> shift) & 255) * gain) + offset;
            out |= (uint32_t)std::min(255, std::max(0, c)) << shift;
        }
        return out;
    }
    StereoPicture Left() const { return {width, height, left.data()}; }
    StereoPicture Right() const { return {width, height, right.data()}; }
};

struct Estimate {
    int status;
    std::string message;
    DisparityMap left, right;
    DisparityReport report;
    DisparityStages stages;
};

Estimate Match(const StereoPicture &l, const StereoPicture &r, const DisparityOptions &o)
{
    Estimate e;
    char message[300];
    e.status = EstimateDisparity(l, r, o, &e.left, &e.right, message, sizeof message, &e.report, &e.stages);
    e.message = message;
    return e;
}

void PrintFigures(const char *stage, const ErrorFigures &e)
{
    std::printf("%-28s >1 px %5.2f %%  >2 px %5.2f %%  mean %.3f px  holes %5.2f %%\n", stage, e.over1, e.over2,
                e.mean, e.holes);
}

TEST(Depth, GroundTruthPairAtFullSize)
{
    bool skipped;
    const TruthPair t = LoadTruthPair(&skipped);
    if (skipped) GTEST_SKIP() << "no ground-truth pair: " << t.error;
    ASSERT_EQ(t.error, "");
    DisparityOptions o;
    o.threads = 4;
    const Estimate e = Match(t.Left(), t.Right(), o);
    ASSERT_EQ(e.status, 0) << e.message;
    EXPECT_EQ(e.report.workWidth, t.width);
    std::printf("range found %d:%d\n", e.report.minDisparity, e.report.maxDisparity);
    PrintFigures("raw", MeasureErrors(e.stages.raw.values, t.disparity));
    PrintFigures("after the left-right check", MeasureErrors(e.stages.checked.values, t.disparity));
    PrintFigures("after the fill", MeasureErrors(e.stages.filled.values, t.disparity));
    const ErrorFigures final = MeasureErrors(e.left.values, t.disparity);
    PrintFigures("after the weighted median", final);
    EXPECT_LE(final.over2, 7.0);
    EXPECT_LE(final.over1, 10.0);
    EXPECT_LE(final.mean, 1.2);
    EXPECT_EQ(final.holes, 0);
}

TEST(Depth, GroundTruthPairAtHalfSize)
{
    bool skipped;
    const TruthPair t = LoadTruthPair(&skipped);
    if (skipped) GTEST_SKIP() << "no ground-truth pair: " << t.error;
    ASSERT_EQ(t.error, "");
    DisparityOptions o;
    o.threads = 4;
    o.fullSizePixels = t.width * t.height / 4;
    const Estimate e = Match(t.Left(), t.Right(), o);
    ASSERT_EQ(e.status, 0) << e.message;
    EXPECT_NEAR(e.report.workWidth, t.width / 2, 1);
    ASSERT_EQ(e.left.width, t.width);
    ASSERT_EQ(e.left.height, t.height);
    const ErrorFigures final = MeasureErrors(e.left.values, t.disparity);
    PrintFigures("half size, brought back", final);
    EXPECT_LE(final.over2, 9.0);
}

// Share of the known pixels within one pixel of the truth.
double ShareWithin1(const std::vector<float> &map, const std::vector<float> &truth)
{
    return 100 - MeasureErrors(map, truth).over1;
}

TEST(Depth, RenderedPlanesUnderExposureChanges)
{
    struct Case { const char *name; double gain; int offset; };
    const Case cases[] = {{"same exposure", 1, 0}, {"right darker", 0.6, 0}, {"right brighter, lifted", 1.2, 15}};
    for (const Case &c : cases) {
        PlanesScene s;
        s.Render(c.gain, c.offset);
        const Estimate e = Match(s.Left(), s.Right(), DisparityOptions());
        ASSERT_EQ(e.status, 0) << c.name << ": " << e.message;
        PrintFigures(c.name, MeasureErrors(e.left.values, s.truth));
        EXPECT_LE(e.report.minDisparity, s.far) << c.name;
        EXPECT_GE(e.report.maxDisparity, s.near) << c.name;
        EXPECT_GE(ShareWithin1(e.left.values, s.truth), 97.0) << c.name;
        // Inside the rectangle, away from its edges, the disparity is exact.
        for (int y = s.y0 + 6; y < s.y1 - 6; y += 7)
            for (int x = s.x0 + 6; x < s.x1 - 6; x += 7)
                EXPECT_NEAR(e.left.values[(size_t)y * s.width + x], s.near, 0.5) << c.name << " at " << x << "," << y;
    }
}

TEST(Depth, OccludedBackgroundFilledFromTheBackground)
{
    PlanesScene s;
    s.Render();
    const Estimate e = Match(s.Left(), s.Right(), DisparityOptions());
    ASSERT_EQ(e.status, 0) << e.message;
    // The strip left of the rectangle that the right camera cannot see.
    int strip = 0, background = 0;
    for (size_t i = 0; i < s.truth.size(); ++i)
        if (std::isinf(s.truth[i])) {
            ++strip;
            background += std::fabs(e.left.values[i] - s.far) <= 1;
        }
    ASSERT_GT(strip, 0);
    EXPECT_GE(background, strip * 8 / 10);
    // The right map sees the rectangle moved by near.
    const int y = (s.y0 + s.y1) / 2;
    EXPECT_NEAR(e.right.values[(size_t)y * s.width + (s.x0 + s.x1) / 2 - s.near], s.near, 0.25);
    EXPECT_NEAR(e.right.values[(size_t)y * s.width + 10], s.far, 0.25);
}

TEST(Depth, SameMapsForAnyNumberOfThreads)
{
    PlanesScene s;
    s.width = 203;
    s.Render(0.8, 10);
    // At full size and at a working scale (the maps brought back up).
    for (int fullSizePixels : {(int)DISPARITY_FULL_SIZE_PIXELS, 203 * 120 / 3}) {
        DisparityOptions o;
        o.fullSizePixels = fullSizePixels;
        o.threads = 1;
        const Estimate one = Match(s.Left(), s.Right(), o);
        ASSERT_EQ(one.status, 0) << one.message;
        for (int threads : {2, 3, 8}) {
            o.threads = threads;
            const Estimate many = Match(s.Left(), s.Right(), o);
            ASSERT_EQ(many.status, 0) << many.message;
            EXPECT_EQ(many.report.workWidth, one.report.workWidth);
            EXPECT_EQ(std::memcmp(one.left.values.data(), many.left.values.data(), one.left.values.size() * 4), 0)
                << threads << " threads, work width " << one.report.workWidth;
            EXPECT_EQ(std::memcmp(one.right.values.data(), many.right.values.data(), one.right.values.size() * 4), 0)
                << threads << " threads, work width " << one.report.workWidth;
        }
    }
}

TEST(Depth, CensusCodesOfTheWindowAroundEachPixel)
{
    // Bit 61 - i is set where neighbour i of the 9 x 7 window (rows top
    // first, the centre left out) is darker than the centre; the window's
    // pixels beyond the picture repeat its edge.  Widths below, at and
    // above the vector sizes.
    for (int width : {1, 7, 16, 37}) {
        const int height = 9;
        std::vector<uint8_t> grey((size_t)width * height);
        unsigned h = 7u + width;
        for (uint8_t &g : grey) g = (uint8_t)((h = h * 1103515245u + 12345u) >> 16) % 8 * 32;
        std::vector<uint64_t> codes(grey.size());
        CensusCodes(grey.data(), width, height, codes.data(), 2);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int centre = grey[(size_t)y * width + x];
                uint64_t expected = 0;
                int bit = 61;
                for (int dy = -3; dy <= 3; ++dy)
                    for (int dx = -4; dx <= 4; ++dx) {
                        if (dx == 0 && dy == 0) continue;
                        const int ny = std::min(height - 1, std::max(0, y + dy));
                        const int nx = std::min(width - 1, std::max(0, x + dx));
                        if (grey[(size_t)ny * width + nx] < centre) expected |= 1ull << bit;
                        --bit;
                    }
                EXPECT_EQ(codes[(size_t)y * width + x], expected) << width << " wide, at " << x << "," << y;
            }
    }
}

TEST(Depth, CostsTheSameWithTheProcessorsBitCount)
{
    const int width = 97, height = 3;
    std::vector<uint64_t> left((size_t)width * height), right(left.size());
    uint64_t h = 0x9e3779b97f4a7c15ull;
    for (size_t i = 0; i < left.size(); ++i) {
        h ^= h << 13, h ^= h >> 7, h ^= h << 17;
        left[i] = h;
        h ^= h << 13, h ^= h >> 7, h ^= h << 17;
        right[i] = i % 5 ? h : 0;   // some codes with no bit set
    }
    left[0] = ~0ull;
    for (int minDisparity : {-20, 0, 7}) {
        const int count = 40;
        std::vector<uint8_t> plain(left.size() * count), counted(plain.size());
        MatchingCosts(left.data(), right.data(), width, height, minDisparity, count, plain.data(), 1, true);
        MatchingCosts(left.data(), right.data(), width, height, minDisparity, count, counted.data(), 2);
        EXPECT_EQ(plain, counted) << minDisparity;
        // Left pixel 0 at the first disparity meets right pixel -minDisparity,
        // which lies outside unless minDisparity <= 0.
        const int expected = minDisparity <= 0 ? __builtin_popcountll(~right[-minDisparity]) : MATCH_OUTSIDE_COST;
        EXPECT_EQ(plain[0], expected) << minDisparity;
    }
}

// The sums of the 8 paths as the recurrence defines them, one direction at
// a time over the whole volume, each path walked from where it enters the
// picture.
std::vector<int> ReferenceSums(const std::vector<uint8_t> &costs, const std::vector<uint8_t> &grey, int width,
                               int height, int count, const SmoothnessPenalties &p)
{
    std::vector<int> sums(costs.size(), 0), path(costs.size());
    const int directions[8][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {1, 1}, {-1, 1}, {1, -1}, {-1, -1}};
    for (const auto &d : directions) {
        const int dx = d[0], dy = d[1];
        for (int n = 0; n < height; ++n) {
            const int y = dy >= 0 ? n : height - 1 - n;
            for (int m = 0; m < width; ++m) {
                const int x = dx >= 0 ? m : width - 1 - m;
                const int px = x - dx, py = y - dy;
                const size_t i = ((size_t)y * width + x) * count;
                const bool start = px < 0 || px >= width || py < 0 || py >= height;
                const size_t j = start ? 0 : ((size_t)py * width + px) * count;
                int least = 1 << 30;
                for (int k = 0; !start && k < count; ++k) least = std::min(least, path[j + k]);
                const int dg = start ? 0 : std::abs(grey[(size_t)y * width + x] - grey[(size_t)py * width + px]);
                const int jump = std::max(p.large * p.edgeScale / (p.edgeScale + dg), p.small + 1);
                for (int k = 0; k < count; ++k) {
                    int v = 0;
                    if (!start) {
                        v = std::min(path[j + k], least + jump) - least;
                        if (k > 0) v = std::min(v, path[j + k - 1] + p.small - least);
                        if (k + 1 < count) v = std::min(v, path[j + k + 1] + p.small - least);
                    }
                    path[i + k] = costs[i + k] + v;
                    sums[i + k] += path[i + k];
                }
            }
        }
    }
    return sums;
}

TEST(Depth, AggregationFollowsEveryPathForAnyNumberOfThreads)
{
    // Sizes narrower and wider than the pieces the threads take, and a
    // single row and column.
    struct Case { int width, height, count; };
    const Case cases[] = {{37, 23, 16}, {5, 41, 7}, {64, 9, 33}, {1, 12, 5}, {19, 1, 9}, {300, 6, 4}};
    unsigned h = 99;
    auto next = [&h] { return h = h * 1103515245u + 12345u, (h >> 16) & 0x7fff; };
    for (const Case &c : cases) {
        std::vector<uint8_t> costs((size_t)c.width * c.height * c.count), grey((size_t)c.width * c.height);
        // Smooth costs with a few sharp minima, as census costs are.
        for (size_t i = 0; i < costs.size(); ++i) costs[i] = (uint8_t)(next() % 8 ? 20 + next() % 45 : next() % 6);
        for (uint8_t &g : grey) g = (uint8_t)(next() % 256);
        const std::vector<int> reference = ReferenceSums(costs, grey, c.width, c.height, c.count, DefaultPenalties());
        // The left's best, as the plain instructions find it on one thread.
        std::vector<float> firstLeft, firstRight;
        for (int threads : {1, 2, 3, 8})
            for (bool plain : {true, false}) {
                std::vector<uint16_t> sums(costs.size());
                std::vector<float> left((size_t)c.width * c.height), right(left.size());
                AggregateCosts(costs.data(), grey.data(), c.width, c.height, -2, c.count, DefaultPenalties(),
                               sums.data(), left.data(), right.data(), threads, plain);
                size_t wrong = 0;
                for (size_t i = 0; i < sums.size(); ++i) wrong += sums[i] != reference[i];
                EXPECT_EQ(wrong, 0u) << c.width << " x " << c.height << " x " << c.count << ", " << threads
                                     << " threads" << (plain ? ", plain" : "");
                if (firstLeft.empty()) {
                    firstLeft = left;
                    firstRight = right;
                }
                EXPECT_EQ(std::memcmp(left.data(), firstLeft.data(), left.size() * sizeof(float)), 0)
                    << c.width << " x " << c.height << " x " << c.count << ", " << threads << " threads";
                EXPECT_EQ(std::memcmp(right.data(), firstRight.data(), right.size() * sizeof(float)), 0)
                    << c.width << " x " << c.height << " x " << c.count << ", " << threads << " threads";
            }
        // The left's best is the cheapest of the final sums, within half a
        // pixel, and NAN where a sum away from it is within 3 % of it.
        for (size_t p = 0; p < firstLeft.size(); ++p) {
            const int *sum = reference.data() + p * c.count;
            const int best = (int)(std::min_element(sum, sum + c.count) - sum);
            int rival = 1 << 30;
            for (int k = 0; k < c.count; ++k)
                if (std::abs(k - best) > 1) rival = std::min(rival, sum[k]);
            const bool distinct = rival == 1 << 30 || (rival - sum[best]) * 100 >= sum[best] * 3;
            EXPECT_EQ(std::isnan(firstLeft[p]), !distinct) << "pixel " << p;
            if (distinct) EXPECT_NEAR(firstLeft[p], best - 2, 0.5) << "pixel " << p;
        }
    }
}

TEST(Depth, APieceWithoutMemoryReachesTheCaller)
{
    // Memory for a piece's buffers can run out on any thread: the estimation
    // must end with its own result, not with the process.
    for (int threads : {1, 4}) {
        std::atomic<int> done(0);
        bool caught = false;
        try {
            ForEachPiece(threads, 400, 1, [&](int from, int) {
                if (from == 37) throw std::bad_alloc();
                ++done;
            });
        } catch (const std::bad_alloc &) {
            caught = true;
        }
        EXPECT_TRUE(caught) << threads << " threads";
        EXPECT_LT(done.load(), 400) << threads << " threads";
    }
}

TEST(Depth, PiecesFromSeveralCallersAtOnce)
{
    // The helper threads serve one call at a time: calls made at once from
    // several threads, and from inside a piece, still run every piece once.
    const int count = 3000;
    std::vector<std::vector<std::atomic<int>>> runs(4);
    for (auto &r : runs) {
        std::vector<std::atomic<int>> fresh(count);
        r.swap(fresh);
        for (auto &n : r) n.store(0);
    }
    std::vector<std::atomic<int>> nested(count);
    for (auto &n : nested) n.store(0);
    std::vector<std::thread> callers;
    for (int c = 0; c < 4; ++c)
        callers.emplace_back([&, c] {
            for (int round = 0; round < 5; ++round)
                ForEachPiece(4, count, 7, [&](int from, int to) {
                    for (int i = from; i < to; ++i) ++runs[c][i];
                    if (c == 0 && round == 0 && from == 0)
                        ForEachPiece(3, count, 11, [&](int f, int t) {
                            for (int i = f; i < t; ++i) ++nested[i];
                        });
                });
        });
    for (std::thread &t : callers) t.join();
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < count; ++i) ASSERT_EQ(runs[c][i].load(), 5) << "caller " << c << ", item " << i;
    for (int i = 0; i < count; ++i) ASSERT_EQ(nested[i].load(), 1) << "item " << i;
}

TEST(Depth, WavefrontStepsAfterWhatTheyRead)
{
    // Every step of every chunk once, each after its own step before, its
    // left neighbour's same step and its right neighbour's step before;
    // stepDone once per step after the last chunk's; on any thread count,
    // more threads than chunks included.
    for (int threads : {1, 2, 5, 16})
        for (int chunks : {1, 3, 8}) {
            const int steps = 40;
            std::vector<std::atomic<int>> done(chunks);
            for (auto &d : done) d.store(0);
            std::atomic<int> wrong(0), stepsDone(0);
            ForEachWavefront(
                threads, chunks, steps,
                [&](int c, int step) {
                    const bool inOrder = done[c].load() == step && (c == 0 || done[c - 1].load() > step) &&
                                         (c == chunks - 1 || done[c + 1].load() >= step);
                    wrong += !inOrder;
                    done[c].store(step + 1);
                },
                [&](int step) {
                    wrong += done[chunks - 1].load() <= step;
                    ++stepsDone;
                });
            EXPECT_EQ(wrong.load(), 0) << threads << " threads, " << chunks << " chunks";
            EXPECT_EQ(stepsDone.load(), steps) << threads << " threads, " << chunks << " chunks";
            for (auto &d : done) EXPECT_EQ(d.load(), steps);
        }
    // What a step throws reaches the caller, and the other threads stop.
    for (int threads : {1, 4}) {
        bool caught = false;
        try {
            ForEachWavefront(threads, 6, 100, [&](int c, int step) {
                if (c == 3 && step == 17) throw std::bad_alloc();
            });
        } catch (const std::bad_alloc &) {
            caught = true;
        }
        EXPECT_TRUE(caught) << threads << " threads";
    }
}

TEST(Depth, LargePictureMatchedAtAWorkingScale)
{
    PlanesScene s;
    s.width = 480;
    s.height = 240;
    s.far = 8;
    s.near = 28;
    s.x0 = 150;
    s.x1 = 330;
    s.y0 = 60;
    s.y1 = 180;
    s.Render();
    DisparityOptions o;
    o.fullSizePixels = s.width * s.height / 4;
    const Estimate e = Match(s.Left(), s.Right(), o);
    ASSERT_EQ(e.status, 0) << e.message;
    EXPECT_EQ(e.report.workWidth, s.width / 2);
    ASSERT_EQ(e.left.width, s.width);
    ASSERT_EQ(e.right.height, s.height);
    PrintFigures("planes at half size, brought back", MeasureErrors(e.left.values, s.truth));
    EXPECT_GE(ShareWithin1(e.left.values, s.truth), 95.0);
    // The rectangle's edge stays on the picture's edge.
    const int y = (s.y0 + s.y1) / 2;
    EXPECT_NEAR(e.left.values[(size_t)y * s.width + s.x0 + 1], s.near, 1);
    EXPECT_NEAR(e.left.values[(size_t)y * s.width + s.x1 + 1], s.far, 1);
}

TEST(Depth, PairsThatCannotBeMatched)
{
    PlanesScene s;
    s.Render();
    const std::vector<uint32_t> flat(s.left.size(), 0x808080);
    std::vector<uint32_t> noise(s.left.size()), otherNoise(s.left.size()), shifted(s.left.size());
    unsigned h = 12345;
    for (size_t i = 0; i < noise.size(); ++i) {
        h = h * 1103515245u + 12345u;
        noise[i] = (h >> 8) & 0xffffff;
        h = h * 1103515245u + 12345u;
        otherNoise[i] = (h >> 8) & 0xffffff;
    }
    // The right picture moved 6 rows down: rows no longer correspond.
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            shifted[(size_t)y * s.width + x] = s.right[(size_t)std::max(0, y - 6) * s.width + x];
    struct Case { const char *name; StereoPicture left, right; int status; };
    const Case cases[] = {
        {"sizes differ", s.Left(), {s.width - 1, s.height, s.right.data()}, DISPARITY_BAD_INPUT},
        {"too small", {8, 8, s.left.data()}, {8, 8, s.right.data()}, DISPARITY_BAD_INPUT},
        {"flat", {s.width, s.height, flat.data()}, {s.width, s.height, flat.data()}, DISPARITY_FLAT},
        {"noise", {s.width, s.height, noise.data()}, {s.width, s.height, otherNoise.data()}, DISPARITY_NO_MATCH},
        {"not rectified", s.Left(), {s.width, s.height, shifted.data()}, DISPARITY_NOT_RECTIFIED},
    };
    for (const Case &c : cases) {
        const Estimate e = Match(c.left, c.right, DisparityOptions());
        EXPECT_EQ(e.status, c.status) << c.name << ": " << e.message;
        EXPECT_NE(e.message, "") << c.name;
    }
    // With the range given the rows are compared all the same.
    DisparityOptions given;
    given.rangeGiven = true;
    given.minDisparity = 0;
    given.maxDisparity = 20;
    const Estimate offset = Match(s.Left(), {s.width, s.height, shifted.data()}, given);
    EXPECT_EQ(offset.status, DISPARITY_NOT_RECTIFIED) << offset.message;
    EXPECT_NE(offset.message.find("6 pixels apart"), std::string::npos) << offset.message;
    DisparityOptions empty;
    empty.rangeGiven = true;
    empty.minDisparity = 5;
    empty.maxDisparity = 4;
    EXPECT_EQ(Match(s.Left(), s.Right(), empty).status, DISPARITY_BAD_INPUT);
}

TEST(Depth, HugeRangeBoundedWithAMessage)
{
    PlanesScene s;
    s.Render();
    DisparityOptions o;
    o.rangeGiven = true;
    o.minDisparity = -100000;
    o.maxDisparity = 100000;
    const Estimate e = Match(s.Left(), s.Right(), o);
    ASSERT_EQ(e.status, 0) << e.message;
    EXPECT_TRUE(e.report.rangeBounded);
    EXPECT_NE(e.message.find("bounded"), std::string::npos) << e.message;
    EXPECT_GE(e.report.minDisparity, -(s.width - 1));
    EXPECT_LE(e.report.maxDisparity, s.width - 1);
    ASSERT_EQ(e.left.values.size(), s.left.size());
    // A range given that fits is searched as given, without a message.
    o.minDisparity = 0;
    o.maxDisparity = 20;
    const Estimate fits = Match(s.Left(), s.Right(), o);
    EXPECT_EQ(fits.message, "");
    EXPECT_FALSE(fits.report.rangeBounded);
    EXPECT_EQ(fits.report.maxDisparity, 20);
}

} // namespace
