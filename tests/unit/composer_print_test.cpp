// The console composer's composition: the print mode against a model written
// from its definition (alone and with reverse, pos, gap and AA, on small
// asymmetric pictures given as a strip), the strip equal to its pictures
// taken one by one, and the output the same for every number of threads and
// every band size, in both modes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "composer/console/print.h"
#include "composer/console/zulcompose.h"
#include "composer_model.h"

namespace {

using namespace composermodel;

// A strip of `count` pictures of width x height side by side, each with its
// own bytes, and a few columns to spare at the right when `spare` is set
// (the strip's width is then no multiple of the count).
std::vector<unsigned> MakeStrip(int count, int width, int height, int spare, int *stripWidth)
{
    *stripWidth = count * width + spare;
    std::vector<unsigned> strip((size_t)*stripWidth * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < *stripWidth; ++x) {
            unsigned r = (unsigned)(x * 41 + y * 13 + 7) & 255, g = (unsigned)(x * 3 + y * 71 + 29) & 255;
            unsigned b = (unsigned)(x * x + 5 * y * y + 61) & 255;
            strip[(size_t)x + (size_t)y * *stripWidth] = (r << 16) | (g << 8) | b;
        }
    return strip;
}

// The strip's pictures one by one: picture v is columns v w .. v w + w - 1.
std::vector<Picture> PicturesOf(const std::vector<unsigned> &strip, int stripWidth, int height, int count)
{
    const int w = stripWidth / count;
    std::vector<Picture> pictures;
    for (int v = 0; v < count; ++v) {
        Picture p{w, height, {}};
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < w; ++x) p.pixels.push_back(strip[(size_t)(v * w + x) + (size_t)y * stripWidth]);
        pictures.push_back(p);
    }
    return pictures;
}

ComposeSettings SettingsOf(const Params &p, int print)
{
    return {p.pitch, p.width, p.height, p.picNum, p.viewNum, p.aa, p.reverse, p.gap, p.pos, print};
}

std::string Describe(const Params &p)
{
    char text[200];
    std::snprintf(text, sizeof text, "pitch %g %dx%d pic %d view %d aa %d reverse %d gap %d pos %d", p.pitch,
                  p.width, p.height, p.picNum, p.viewNum, p.aa, p.reverse, p.gap, p.pos);
    return text;
}

// The output composed in bands of bandRows rows on `threads` threads.
std::vector<unsigned> InBands(const std::vector<unsigned> &strip, int sw, int sh, const ComposeSettings &s,
                              int threads, int bandRows)
{
    PrintPlan plan;
    EXPECT_EQ(PreparePrint(strip.data(), sw, sh, s, threads, &plan), 0);
    std::vector<unsigned> out((size_t)s.width * s.height, 0xDEADBEEFu);
    // Bands start on a row group; a band's rows are one word wider than the
    // output to show that the stride is kept.
    std::vector<unsigned> band((size_t)(s.width + 1) * bandRows);
    for (int y = 0; y < s.height; y += bandRows) {
        const int rows = s.height - y < bandRows ? s.height - y : bandRows;
        ComposePrintRows(plan, y, rows, band.data(), (size_t)s.width + 1);
        for (int r = 0; r < rows; ++r) {
            const auto from = band.begin() + (ptrdiff_t)r * (s.width + 1);
            std::copy(from, from + s.width, out.begin() + (ptrdiff_t)(y + r) * s.width);
        }
    }
    FreePrintPlan(&plan);
    return out;
}

int Mismatches(const std::vector<unsigned> &a, const std::vector<unsigned> &b)
{
    if (a.size() != b.size()) return -1;
    int n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

TEST(PrintMode, AloneAndWithEachValueFollowsTheModel)
{
    struct Shape { int count, width, height, spare; } shapes[] = {{2, 19, 11, 0}, {3, 23, 7, 2}, {2, 40, 9, 1}};
    const Params cases[] = {
        {5.3, 31, 13, 0, 2, 0, 0, 0, 0},  {5.3, 31, 13, 0, 2, 0, 1, 0, 0},  {5.3, 31, 13, 0, 2, 0, 0, 0, 3},
        {5.3, 31, 13, 0, 2, 0, 0, 0, -4}, {7.7, 29, 10, 0, 3, 0, 0, 2, 0},  {7.7, 29, 10, 0, 2, 1, 0, 0, 0},
        {3.25, 47, 5, 0, 3, 1, 1, 1, 2},  {1.5, 17, 21, 0, 4, 0, 1, 0, -1}, {40.0, 23, 6, 0, 2, 0, 0, 9, 5},
        {4.0, 13, 3, 0, 1, 1, 0, 0, 0},
    };
    for (const Shape &shape : shapes) {
        int sw = 0;
        const std::vector<unsigned> strip = MakeStrip(shape.count, shape.width, shape.height, shape.spare, &sw);
        const std::vector<Picture> pictures = PicturesOf(strip, sw, shape.height, shape.count);
        for (Params p : cases) {
            p.picNum = shape.count;
            SCOPED_TRACE(Describe(p) + " from " + std::to_string(sw) + "x" + std::to_string(shape.height));
            std::vector<unsigned> out((size_t)p.width * p.height, 0xDEADBEEFu);
            ASSERT_EQ(ComposeStreamed(strip.data(), sw, shape.height, SettingsOf(p, 1), out.data()), 0);
            EXPECT_EQ(Mismatches(out, ModelPrint(pictures, p)), 0);
        }
    }
}

TEST(PrintMode, ReverseGapAndPosChangeThePrintAndViewsBeyondThePicturesAreBlack)
{
    int sw = 0;
    const std::vector<unsigned> strip = MakeStrip(2, 30, 8, 0, &sw);
    const Params plain = {6.5, 40, 8, 2, 2, 0, 0, 0, 0};
    std::vector<unsigned> base((size_t)40 * 8), other((size_t)40 * 8);
    ASSERT_EQ(ComposeStreamed(strip.data(), sw, 8, SettingsOf(plain, 1), base.data()), 0);
    for (Params p : {Params{6.5, 40, 8, 2, 2, 0, 1, 0, 0}, Params{6.5, 40, 8, 2, 2, 0, 0, 1, 0},
                     Params{6.5, 40, 8, 2, 2, 0, 0, 0, 2}, Params{6.5, 40, 8, 2, 2, 1, 0, 0, 0}}) {
        ASSERT_EQ(ComposeStreamed(strip.data(), sw, 8, SettingsOf(p, 1), other.data()), 0);
        EXPECT_GT(Mismatches(base, other), 0) << Describe(p);
    }
    // Three views of two pictures: the columns of view 2 (from column
    // trunc(2 x 6.5 / 3) + 1 = 5 on, up to 6) are black in every row.
    const Params three = {6.5, 40, 8, 2, 3, 0, 0, 0, 0};
    ASSERT_EQ(ComposeStreamed(strip.data(), sw, 8, SettingsOf(three, 1), other.data()), 0);
    for (int y = 0; y < 8; ++y) {
        EXPECT_EQ(other[(size_t)5 + (size_t)y * 40], 0u);
        EXPECT_EQ(other[(size_t)6 + (size_t)y * 40], 0u);
        EXPECT_NE(other[(size_t)7 + (size_t)y * 40], 0u);
    }
}

TEST(PrintMode, TheDefaultModeStillFollowsItsModelThroughTheStrip)
{
    // The same strips in the default mode: the console's composition equals
    // the sub-pixel model (which reads the strip as the work image would).
    int sw = 0;
    const std::vector<unsigned> strip = MakeStrip(3, 23, 7, 2, &sw);
    for (Params p : {Params{11.5, 41, 14, 3, 3, 0, 1, 2, -4}, Params{7.3, 30, 9, 3, 2, 1, 0, 0, 5}}) {
        SCOPED_TRACE(Describe(p));
        std::vector<unsigned> out((size_t)p.width * p.height);
        ASSERT_EQ(ComposeStreamed(strip.data(), sw, 7, SettingsOf(p, 0), out.data()), 0);
        EXPECT_EQ(Mismatches(out, ModelOutput(strip, sw, 7, p)), 0);
    }
}

TEST(PrintThreads, EveryNumberOfThreadsAndEveryBandGivesTheSameOutput)
{
    int sw = 0;
    const std::vector<unsigned> strip = MakeStrip(2, 97, 41, 1, &sw);
    const Params cases[] = {
        {17.33, 120, 62, 2, 2, 0, 0, 0, 0}, {17.33, 120, 62, 2, 3, 1, 1, 1, -2},
        {9.1, 75, 100, 2, 2, 0, 0, 2, 4},    {9.1, 75, 100, 2, 4, 1, 0, 0, 0},
    };
    for (int print = 0; print <= 1; ++print)
        for (const Params &p : cases) {
            SCOPED_TRACE(Describe(p) + (print ? " print" : ""));
            const ComposeSettings s = SettingsOf(p, print);
            std::vector<unsigned> whole((size_t)p.width * p.height);
            ASSERT_EQ(ComposeStreamed(strip.data(), sw, 41, s, whole.data()), 0);
            for (int threads : {1, 2, 3, 7, 16})
                for (int bandRows : {3, 12, 27, 102}) {
                    SCOPED_TRACE(std::to_string(threads) + " threads, bands of " + std::to_string(bandRows));
                    EXPECT_EQ(Mismatches(InBands(strip, sw, 41, s, threads, bandRows), whole), 0);
                }
        }
}

// The output composed in bands from the source rows each band marks alone:
// every other row reads as a poison colour, so a row read unmarked shows.
std::vector<unsigned> FromMarkedRows(const std::vector<unsigned> &strip, int sw, int sh, const ComposeSettings &s,
                                     int threads, int bandRows, int *mostMarked)
{
    PrintPlan plan;
    EXPECT_EQ(PrepareBandedPrint(sw, sh, s, threads, &plan), 0);
    const std::vector<unsigned> poison((size_t)sw, 0xABCDEFu);
    std::vector<unsigned char> needed((size_t)sh);
    std::vector<unsigned> out((size_t)s.width * s.height, 0xDEADBEEFu);
    *mostMarked = 0;
    for (int y = 0; y < s.height; y += bandRows) {
        const int rows = s.height - y < bandRows ? s.height - y : bandRows;
        MarkPrintSourceRows(plan, y, rows, needed.data());
        int marked = 0;
        for (int r = 0; r < sh; ++r) {
            plan.rows[r] = needed[(size_t)r] ? strip.data() + (size_t)r * sw : poison.data();
            marked += needed[(size_t)r];
        }
        if (marked > *mostMarked) *mostMarked = marked;
        ComposePrintRows(plan, y, rows, out.data() + (size_t)y * s.width, (size_t)s.width);
    }
    FreePrintPlan(&plan);
    return out;
}

TEST(PrintBands, ABandReadsOnlyTheSourceRowsItMarks)
{
    int sw = 0;
    const std::vector<unsigned> strip = MakeStrip(2, 37, 41, 0, &sw);
    // Shrunk, enlarged and near the source's height, with and without AA.
    const Params cases[] = {
        {9.1, 60, 12, 2, 2, 0, 0, 0, 0},  {9.1, 60, 12, 2, 2, 1, 0, 0, 0},  {17.33, 90, 100, 2, 3, 0, 1, 1, 2},
        {17.33, 90, 100, 2, 2, 1, 0, 0, 0}, {5.5, 40, 40, 2, 2, 1, 0, 0, 0}, {5.5, 40, 43, 2, 2, 0, 0, 0, 0},
    };
    for (int print = 0; print <= 1; ++print)
        for (const Params &p : cases) {
            SCOPED_TRACE(Describe(p) + (print ? " print" : ""));
            const ComposeSettings s = SettingsOf(p, print);
            std::vector<unsigned> whole((size_t)p.width * p.height);
            ASSERT_EQ(ComposeStreamed(strip.data(), sw, 41, s, whole.data()), 0);
            for (int bandRows : {3, 6, 30}) {
                int mostMarked = 0;
                EXPECT_EQ(Mismatches(FromMarkedRows(strip, sw, 41, s, 3, bandRows, &mostMarked), whole), 0)
                    << "bands of " << bandRows;
                // Without AA a band reads at most a row for each of its rows.
                if (!p.aa) {
                    EXPECT_LE(mostMarked, bandRows);
                }
            }
        }
}

TEST(PrintThreads, BandsAreAMultipleOfThreeRowsAndGiveEveryThreadWork)
{
    for (int width : {1, 800, 40000, 200000})
        for (int threads : {1, 8, 64}) {
            const int rows = PrintBandRows(width, threads);
            EXPECT_EQ(rows % 3, 0) << width << " " << threads;
            EXPECT_GE(rows, 3 * threads) << width << " " << threads;
            // About 16 MB of output, unless the threads need more rows.
            EXPECT_TRUE(rows == 3 * threads || (long long)rows * width * 4 <= 16LL << 20) << width << " " << threads;
        }
}

} // namespace

namespace {

TEST(PrintMode, APitchTestInThePrintModeShowsWholePixelColumnsAtEachBandsPitch)
{
    std::vector<const wchar_t *> args = {L"--pitch-test", L"t.png", L"--from", L"6", L"--to", L"9.5", L"--step",
                                         L"3.5", L"--width", L"120", L"--height", L"40", L"--print"};
    ComposeJob job;
    char message[300];
    ASSERT_EQ(ParseComposeCommandLine((int)args.size(), args.data(), &job, message, sizeof message), 0) << message;
    std::vector<unsigned> out((size_t)120 * 40, 0x123456u);
    ASSERT_EQ(ComposePitchTest(job, out.data()), 0);
    for (int band = 0; band < 2; ++band) {
        const double pitch = band == 0 ? 6.0 : 9.5;
        const std::vector<int> table = ModelTable(pitch, 2, 120);
        int x0, y0, w, h;
        PitchTestLabelBox(job, band, &x0, &y0, &w, &h);
        // Every row of the band, right of the label: white where the column
        // shows view 0, black where it shows view 1.
        for (int y = PitchTestBandTop(job, band); y < PitchTestBandTop(job, band + 1); ++y)
            for (int x = x0 + w; x < 120; ++x)
                ASSERT_EQ(out[(size_t)x + (size_t)y * 120], table[(size_t)x] == 0 ? 0xFFFFFFu : 0u)
                    << "band " << band << " (" << x << ", " << y << ")";
    }
}

} // namespace
