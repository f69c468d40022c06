// The print's bands overlapped (the next band read while one is composed,
// each handed on as it is done) give the rows of one band after another:
// the same as the whole source composed in memory, in both modes, with and
// without AA, on one thread and on several, for bands the budget makes
// small; a taker that stops ends the print with its value, and a file that
// fails mid-way ends it after the bands before were handed on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "composer/console/printbands.h"

namespace {

void Put32(std::vector<unsigned char> &b, unsigned v)
{
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}

// A top-down 24-bit BMP of width x height in a temporary file, its last
// `cut` bytes (its bottom rows) left off, and its pixels as the reader
// gives them.
FILE *BmpFile(int width, int height, int tag, std::vector<unsigned> *words, long long *bytes, int cut = 0)
{
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> b = {'B', 'M'};
    Put32(b, 54 + stride * height);
    Put32(b, 0);
    Put32(b, 54);
    for (unsigned v : {40u, (unsigned)width, (unsigned)-height}) Put32(b, v);
    b.push_back(1), b.push_back(0), b.push_back(24), b.push_back(0);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    words->assign((size_t)width * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned r = (x * 29 + y * 17 + tag * 70) & 255, g = (x * 5 + y * 61 + 13) & 255,
                           bl = (x * x + 3 * y * y + 41 + tag * 11) & 255;
            b.push_back((unsigned char)bl), b.push_back((unsigned char)g), b.push_back((unsigned char)r);
            (*words)[(size_t)y * width + x] = 0xFF000000u | r << 16 | g << 8 | bl;
        }
        for (int i = width * 3; i < stride; ++i) b.push_back(0);
    }
    b.resize(b.size() - cut);
    *bytes = (long long)b.size();
    FILE *f = std::tmpfile();
    std::fwrite(b.data(), 1, b.size(), f);
    std::fflush(f);
    return f;
}

// The rows handed on, where they belong; the bands' first rows in order.
struct Taken {
    std::vector<unsigned> rows;
    std::vector<int> firsts;
    int width = 0;
    int stopAt = -1;   // the band to answer 9 to
};

int Take(void *context, const unsigned *rows, int first, int count)
{
    Taken *t = static_cast<Taken *>(context);
    t->firsts.push_back(first);
    std::copy(rows, rows + (size_t)count * t->width, t->rows.begin() + (size_t)first * t->width);
    return (int)t->firsts.size() - 1 == t->stopAt ? 9 : 0;
}

struct Pair {
    std::vector<FILE *> files;
    std::vector<unsigned> strip;
    long long bytes = 0;
};

// Two w x h pictures, as two files and as one strip in memory; the second
// file cut short by `cut` bytes.
Pair MakePair(int w, int h, int cut = 0)
{
    Pair p;
    p.strip.resize((size_t)2 * w * h);
    for (int i = 0; i < 2; ++i) {
        std::vector<unsigned> words;
        long long bytes;
        p.files.push_back(BmpFile(w, h, i, &words, &bytes, i == 1 ? cut : 0));
        if (i == 0) p.bytes = bytes;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) p.strip[(size_t)y * 2 * w + i * w + x] = words[(size_t)y * w + x];
    }
    return p;
}

// The print through the feed and ComposePrintBands; its result.
int Banded(const Pair &pair, int w, int h, const ComposeSettings &s, int threads, size_t budget, int bandRows,
           Taken *taken, ReaderOutcome *failure, int *failedPicture)
{
    std::vector<RowReader *> readers;
    ReaderOutcome outcome;
    for (FILE *f : pair.files) {
        // Each file said to be as long as a whole one: a cut file fails
        // only at the rows it lacks.
        readers.push_back(OpenRowReader(f, pair.bytes, 1 << 20, &outcome));
        EXPECT_NE(readers.back(), nullptr) << outcome.reason;
    }
    SourceFeed feed;
    EXPECT_EQ(OpenSourceFeed(readers.data(), 2, budget, &feed), 0);
    PrintPlan plan;
    EXPECT_EQ(PrepareBandedPrint(2 * w, h, s, threads, &plan), 0);
    taken->width = s.width;
    taken->rows.assign((size_t)s.width * s.height, 0xDEADBEEFu);
    std::vector<unsigned> band((size_t)s.width * bandRows);
    const int result = ComposePrintBands(plan, &feed, bandRows, band.data(), Take, taken, failure);
    *failedPicture = feed.failedPicture;
    FreePrintPlan(&plan);
    CloseSourceFeed(&feed);
    return result;
}

} // namespace

TEST(PrintBands, OverlappedBandsGiveTheWholeSourcesPrintInEveryModeOnAnyThreads)
{
    const int w = 37, h = 53;
    const Pair pair = MakePair(w, h);
    struct Case {
        int width, height, aa, print, bandRows;
        size_t budget;
    } cases[] = {
        {90, 120, 0, 0, 30, 1 << 20}, {90, 120, 1, 0, 30, 1 << 20}, {61, 200, 0, 1, 33, 1 << 20},
        {61, 200, 1, 1, 33, 1 << 20}, {90, 120, 0, 0, 60, 1},       {61, 41, 1, 1, 60, 1},
        {40, 30, 1, 0, 9, 2000},      {61, 200, 0, 1, 300, 1 << 20},
    };
    for (const Case &c : cases) {
        const ComposeSettings s = {17.33, c.width, c.height, 2, 2, c.aa, 0, 0, 0, c.print};
        std::vector<unsigned> whole((size_t)c.width * c.height);
        ASSERT_EQ(ComposeStreamed(pair.strip.data(), 2 * w, h, s, whole.data()), 0);
        for (int threads : {1, 2, 5}) {
            SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + " aa " + std::to_string(c.aa) +
                         " print " + std::to_string(c.print) + " bands of " + std::to_string(c.bandRows) +
                         ", budget " + std::to_string(c.budget) + ", " + std::to_string(threads) + " threads");
            Taken taken;
            ReaderOutcome failure;
            int failedPicture;
            ASSERT_EQ(Banded(pair, w, h, s, threads, c.budget, c.bandRows, &taken, &failure, &failedPicture), 0);
            EXPECT_EQ(taken.rows, whole);
            // Bands in order, each after the one before.
            for (size_t i = 1; i < taken.firsts.size(); ++i) EXPECT_GT(taken.firsts[i], taken.firsts[i - 1]);
            EXPECT_GE(taken.firsts.size(), (size_t)((c.height + c.bandRows - 1) / c.bandRows));
        }
    }
    for (FILE *f : pair.files) std::fclose(f);
}

TEST(PrintBands, ATakerThatStopsEndsThePrintWithItsValue)
{
    const int w = 37, h = 53;
    const Pair pair = MakePair(w, h);
    const ComposeSettings s = {17.33, 60, 150, 2, 2, 0, 0, 0, 0, 1};
    Taken taken;
    taken.stopAt = 1;
    ReaderOutcome failure;
    int failedPicture;
    EXPECT_EQ(Banded(pair, w, h, s, 3, 1 << 20, 30, &taken, &failure, &failedPicture), 9);
    EXPECT_EQ(taken.firsts, (std::vector<int>{0, 30}));
    for (FILE *f : pair.files) std::fclose(f);
}

TEST(PrintBands, AFileThatFailsMidWayEndsThePrintAfterTheBandsBefore)
{
    // The second picture ends a few rows short of its bottom: the bands
    // above read, the one that reaches the missing rows fails.
    const int w = 37, h = 53, stride = (w * 3 + 3) & ~3;
    const Pair pair = MakePair(w, h, 5 * stride);
    const ComposeSettings s = {17.33, 60, 159, 2, 2, 0, 0, 0, 0, 1};
    Taken taken;
    ReaderOutcome failure;
    int failedPicture = -1;
    EXPECT_EQ(Banded(pair, w, h, s, 2, 1 << 20, 30, &taken, &failure, &failedPicture), PRINT_FEED_FAILED);
    EXPECT_EQ(failure.verdict, READER_TRUNCATED) << failure.reason;
    EXPECT_EQ(failedPicture, 1);
    EXPECT_FALSE(taken.firsts.empty());
    EXPECT_LT(taken.firsts.size(), (size_t)(159 + 29) / 30);
    for (FILE *f : pair.files) std::fclose(f);
}
