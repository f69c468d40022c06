// Slanted lenses and the panel's sub-pixel order against a model of their
// own, written from what they mean: sub-pixel column 3x + k of row r takes
// the view of lens position 3x + k - S r (the slant S as an exact fraction,
// counted from the row below the last row group for a lean to the right and
// from the row above row 0 for a lean to the left), the three rows of a row
// group sample its first work row with the samples carried along with the
// lens, and with bgr the left sub-pixel of a pixel is its blue one.  The
// whole-pixel print mode the same over pixel columns.  At a slant of one in
// red-green-blue order the model is the composer's model as it was.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "composer/console/print.h"
#include "composer_model.h"

namespace {

using namespace composermodel;

// A slant as the fraction above / below (below > 0).
struct Slant {
    long long above, below;
};

const Slant kSlants[] = {{1, 1}, {0, 1}, {-1, 1}, {1, 3}, {-1, 4}, {183, 1000}, {5, 2}};

long long FloorDiv(long long a, long long b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Whole columns the lens has moved left at row r, from the row where the
// pattern starts: floor(S (A - r)), A = rows for S > 0, -1 for S < 0.
long long Moved(const Slant &slant, long long rows, long long r)
{
    if (slant.above == 0) return 0;
    const long long anchor = slant.above > 0 ? rows : -1;
    return FloorDiv(slant.above * (anchor - r), slant.below);
}

// The view shown at table entry m: -1 for the guard band's black, else the
// view, reversed when asked.
int ViewAt(const std::vector<int> &table, long long m, const Params &p)
{
    const long long n = (long long)table.size();
    long long start = m, end = m;
    while (start > 0 && table[(size_t)start - 1] == table[(size_t)m]) --start;
    while (end + 1 < n && table[(size_t)end + 1] == table[(size_t)m]) ++end;
    const long long black = end + 1 == n ? p.gap : std::min<long long>(p.gap, end - start);
    if (m - start < black) return -1;
    return p.reverse ? p.viewNum - 1 - table[(size_t)m] : table[(size_t)m];
}

long long PhaseOf(const Params &p)
{
    const long long P = std::max(1LL, (long long)std::trunc(p.pitch));
    return ((p.pos % P) + P) % P;
}

std::vector<unsigned> ModelSlanted(const std::vector<unsigned> &src, int sw, int sh, const Params &p, Slant slant,
                                   int bgr)
{
    const int groups = p.height / 3;
    const long long rows = 3LL * groups, e = PhaseOf(p);
    const long long reach = std::max(Moved(slant, rows, 0), Moved(slant, rows, rows - 1));
    const std::vector<int> table = ModelTable(p.pitch, p.viewNum, (int)(3 * p.width + reach + e + 400));
    const unsigned channels[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};
    std::vector<unsigned> out((size_t)p.width * p.height, 0u);
    for (long long r = 0; r < rows; ++r) {
        const long long first = 3 * (r / 3);   // the group's work row
        for (int x = 0; x < p.width; ++x) {
            unsigned pixel = 0;
            for (int k = 0; k < 3; ++k) {
                const long long column = 3LL * x + k;
                const int v = ViewAt(table, column + e + Moved(slant, rows, r), p);
                // The sample the group's first row shows at the same place
                // under the lens: as many columns left as the lens moved.
                const long long l = column - (Moved(slant, rows, first) - Moved(slant, rows, r));
                if (v < 0 || v >= p.picNum || l < 0 || l >= 3LL * p.width) continue;
                pixel |= ModelWork(src, sw, sh, p, l + 3LL * p.width * v, (int)first) & channels[bgr ? 2 - k : k];
            }
            out[(size_t)x + (size_t)r * p.width] = pixel;
        }
    }
    return out;
}

// The print mode: pixel (x, y) is pixel (x, y) of the resampled picture at
// lens position x - S y.
std::vector<unsigned> ModelSlantedPrint(const std::vector<Picture> &pictures, const Params &p, Slant slant)
{
    const long long e = PhaseOf(p);
    const long long reach = std::max(Moved(slant, p.height, 0), Moved(slant, p.height, p.height - 1));
    const std::vector<int> table = ModelTable(p.pitch, p.viewNum, (int)(p.width + reach + e + 400));
    std::vector<unsigned> out((size_t)p.width * p.height, 0u);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            const int v = ViewAt(table, x + e + Moved(slant, p.height, y), p);
            if (v >= 0 && v < (int)pictures.size())
                out[(size_t)x + (size_t)y * p.width] =
                    ModelResampled(pictures[(size_t)v], p.width, p.height, p.aa, x, y);
        }
    return out;
}

// A strip of `count` pictures, every pixel its own and its channels unlike.
std::vector<unsigned> Strip(int count, int width, int height)
{
    std::vector<unsigned> strip((size_t)count * width * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < count * width; ++x)
            strip[(size_t)x + (size_t)y * count * width] = ((unsigned)(x * 37 + y * 11 + 5) & 255) << 16 |
                                                           ((unsigned)(x * 7 + y * 59 + 91) & 255) << 8 |
                                                           ((unsigned)(x * x + 3 * y * y + 17) & 255);
    return strip;
}

std::vector<Picture> PicturesOfStrip(const std::vector<unsigned> &strip, int count, int width, int height)
{
    std::vector<Picture> pictures;
    for (int v = 0; v < count; ++v) {
        Picture pic{width, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                pic.pixels.push_back(strip[(size_t)(v * width + x) + (size_t)y * count * width]);
        pictures.push_back(pic);
    }
    return pictures;
}

ComposeSettings Settings(const Params &p, Slant slant, int bgr, int print)
{
    ComposeSettings s = {p.pitch, p.width, p.height, p.picNum, p.viewNum, p.aa, p.reverse, p.gap, p.pos, print};
    (print ? s.printSlant : s.slant) = (double)slant.above / (double)slant.below;
    s.bgr = bgr;
    return s;
}

std::string Describe(const Params &p, Slant slant, int bgr)
{
    char text[200];
    std::snprintf(text, sizeof text, "slant %lld/%lld %s pitch %g %dx%d pic %d view %d aa %d reverse %d gap %d pos %d",
                  slant.above, slant.below, bgr ? "bgr" : "rgb", p.pitch, p.width, p.height, p.picNum, p.viewNum, p.aa,
                  p.reverse, p.gap, p.pos);
    return text;
}

int Mismatches(const std::vector<unsigned> &a, const std::vector<unsigned> &b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Reverse, pos and gap alone and together, over a height that is no
// multiple of 3 and a pitch that is no whole number.
const Params kCases[] = {
    {7.3, 23, 20, 2, 2, 0, 0, 0, 0},  {7.3, 23, 20, 2, 3, 0, 1, 0, 0}, {7.3, 23, 20, 2, 2, 0, 0, 0, 4},
    {7.3, 23, 20, 2, 2, 0, 0, 0, -5}, {9.6, 23, 20, 3, 3, 0, 0, 2, 0}, {9.6, 23, 20, 3, 3, 0, 1, 1, -2},
    {5.5, 17, 13, 2, 2, 1, 0, 1, 1},
};

TEST(SlantedLens, EverySlantAndSubPixelOrderFollowsTheModel)
{
    const int count = 3, width = 13, height = 11;
    const std::vector<unsigned> strip = Strip(count, width, height);
    for (const Slant &slant : kSlants)
        for (int bgr = 0; bgr <= 1; ++bgr)
            for (Params p : kCases) {
                SCOPED_TRACE(Describe(p, slant, bgr));
                std::vector<unsigned> out((size_t)p.width * p.height, 0xDEADBEEFu);
                const ComposeSettings s = Settings(p, slant, bgr, 0);
                ASSERT_EQ(ComposeStreamed(strip.data(), count * width, height, s, out.data()), 0);
                EXPECT_EQ(Mismatches(out, ModelSlanted(strip, count * width, height, p, slant, bgr)), 0);
            }
}

TEST(SlantedLens, ASlantOfOneInRedGreenBlueIsTheComposerAsItWas)
{
    const std::vector<unsigned> strip = Strip(3, 13, 11);
    for (const Params &p : kCases)
        EXPECT_EQ(Mismatches(ModelSlanted(strip, 39, 11, p, {1, 1}, 0), ModelOutput(strip, 39, 11, p)), 0);
}

TEST(SlantedLens, EverySlantChangesTheOutputAndBgrChangesEveryOne)
{
    const std::vector<unsigned> strip = Strip(2, 30, 24);
    const Params p = {7.3, 40, 24, 2, 2, 0, 0, 0, 0};
    std::vector<std::vector<unsigned>> outs;
    for (const Slant &slant : kSlants)
        for (int bgr = 0; bgr <= 1; ++bgr) {
            std::vector<unsigned> out((size_t)p.width * p.height);
            ASSERT_EQ(ComposeStreamed(strip.data(), 60, 24, Settings(p, slant, bgr, 0), out.data()), 0);
            outs.push_back(out);
        }
    for (size_t a = 0; a < outs.size(); ++a)
        for (size_t b = a + 1; b < outs.size(); ++b) EXPECT_GT(Mismatches(outs[a], outs[b]), 0) << a << " " << b;
}

TEST(SlantedLens, ThePrintModeLeansByWholePixelsPerRow)
{
    const int count = 2, width = 17, height = 9;
    const std::vector<unsigned> strip = Strip(count, width, height);
    const std::vector<Picture> pictures = PicturesOfStrip(strip, count, width, height);
    const Slant slants[] = {{0, 1}, {1, 1}, {-1, 1}, {1, 3}, {-1, 4}, {183, 1000}, {5, 2}};
    for (const Slant &slant : slants)
        for (Params p : {Params{6.5, 29, 14, 2, 2, 0, 0, 0, 0}, Params{6.5, 29, 14, 2, 3, 0, 1, 1, 3},
                         Params{4.25, 22, 19, 2, 2, 1, 0, 0, -2}}) {
            SCOPED_TRACE(Describe(p, slant, 0));
            std::vector<unsigned> out((size_t)p.width * p.height, 0xDEADBEEFu);
            ASSERT_EQ(ComposeStreamed(strip.data(), count * width, height, Settings(p, slant, 0, 1), out.data()), 0);
            EXPECT_EQ(Mismatches(out, ModelSlantedPrint(pictures, p, slant)), 0);
        }
}

TEST(SlantedLens, BandsAndThreadsGiveTheSameSlantedOutput)
{
    const std::vector<unsigned> strip = Strip(2, 71, 40);
    const Params p = {11.3, 90, 77, 2, 3, 0, 1, 1, 2};
    for (int print = 0; print <= 1; ++print)
        for (const Slant &slant : {Slant{183, 1000}, Slant{-1, 4}, Slant{5, 2}}) {
            SCOPED_TRACE(Describe(p, slant, print));
            const ComposeSettings s = Settings(p, slant, 1, print);
            std::vector<unsigned> whole((size_t)p.width * p.height);
            ASSERT_EQ(ComposeStreamed(strip.data(), 142, 40, s, whole.data()), 0);
            for (int threads : {2, 5})
                for (int bandRows : {3, 21}) {
                    PrintPlan plan;
                    ASSERT_EQ(PreparePrint(strip.data(), 142, 40, s, threads, &plan), 0);
                    std::vector<unsigned> out((size_t)p.width * p.height);
                    for (int y = 0; y < p.height; y += bandRows)
                        ComposePrintRows(plan, y, std::min(bandRows, p.height - y), out.data() + (size_t)y * p.width,
                                         (size_t)p.width);
                    FreePrintPlan(&plan);
                    EXPECT_EQ(Mismatches(out, whole), 0) << threads << " threads, bands of " << bandRows;
                }
        }
}

TEST(SlantedLens, SlantsBeyondTheLimitOrNotANumberAreRefused)
{
    const std::vector<unsigned> strip = Strip(2, 4, 4);
    std::vector<unsigned> out(64);
    for (double slant : {100.5, -101.0, std::nan("")}) {
        ComposeSettings s = {17.33, 8, 8, 2, 2, 0, 0, 0, 0, 0};
        s.slant = slant;
        EXPECT_EQ(ComposeStreamed(strip.data(), 8, 4, s, out.data()), 1) << slant;
        s.slant = 1;
        s.printSlant = slant;
        s.print = 1;
        EXPECT_EQ(ComposeStreamed(strip.data(), 8, 4, s, out.data()), 1) << slant;
    }
    ComposeSettings widest = {17.33, 8, 8, 2, 2, 0, 0, 0, 0, 0};
    widest.slant = -100;
    EXPECT_EQ(ComposeStreamed(strip.data(), 8, 4, widest, out.data()), 0);
}

} // namespace
