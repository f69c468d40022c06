// The print composed from sources read band by band through the readers
// (the feed) equals the print composed from the whole source in memory, in
// both modes, with and without AA, enlarged and reduced, for bands that the
// budget makes as small as 3 rows (so that bands share source rows) and for
// pictures given as separate files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "composer/console/print.h"
#include "composer/console/sourcefeed.h"

namespace {

void Put32(std::vector<unsigned char> &b, unsigned v)
{
    for (int i = 0; i < 4; ++i) b.push_back((unsigned char)(v >> (8 * i)));
}

// A bottom-up 24-bit BMP of width x height (picture `tag` of a strip) in a
// temporary file, and its pixels as the reader gives them.
FILE *BmpFile(int width, int height, int tag, std::vector<unsigned> *words)
{
    const int stride = (width * 3 + 3) & ~3;
    std::vector<unsigned char> b = {'B', 'M'};
    Put32(b, 54 + stride * height);
    Put32(b, 0);
    Put32(b, 54);
    for (unsigned v : {40u, (unsigned)width, (unsigned)height}) Put32(b, v);
    b.push_back(1), b.push_back(0), b.push_back(24), b.push_back(0);
    for (int i = 0; i < 6; ++i) Put32(b, 0);
    words->assign((size_t)width * height, 0);
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        const int y = height - 1 - fileRow;
        for (int x = 0; x < width; ++x) {
            const unsigned r = (x * 41 + y * 13 + tag * 90) & 255, g = (x * 3 + y * 71 + 29) & 255,
                           bl = (x * x + 5 * y * y + 61 + tag * 7) & 255;
            b.push_back((unsigned char)bl), b.push_back((unsigned char)g), b.push_back((unsigned char)r);
            (*words)[(size_t)y * width + x] = 0xFF000000u | r << 16 | g << 8 | bl;
        }
        for (int i = width * 3; i < stride; ++i) b.push_back(0);
    }
    FILE *f = std::tmpfile();
    std::fwrite(b.data(), 1, b.size(), f);
    std::fflush(f);
    return f;
}

struct Case {
    int width, height, pictures, aa, print;
    size_t budget;
};

// The output through the feed, in bands of at most `bandRows` rows.
std::vector<unsigned> Fed(const std::vector<FILE *> &files, long long bytes, int w, int h, const ComposeSettings &s,
                          size_t budget, int bandRows, std::vector<int> *bandSizes)
{
    std::vector<RowReader *> readers;
    ReaderOutcome outcome;
    for (FILE *f : files) readers.push_back(OpenRowReader(f, bytes, 1 << 20, &outcome));
    for (RowReader *r : readers) EXPECT_NE(r, nullptr) << outcome.reason;
    SourceFeed feed;
    EXPECT_EQ(OpenSourceFeed(readers.data(), (int)readers.size(), budget, &feed), 0);
    PrintPlan plan;
    EXPECT_EQ(PrepareBandedPrint(w * (int)files.size(), h, s, 2, &plan), 0);
    std::vector<unsigned> out((size_t)s.width * s.height, 0xDEADBEEFu);
    for (int y = 0, rows = 0; y < s.height; y += rows) {
        rows = s.height - y < bandRows ? s.height - y : bandRows;
        if (FeedBand(&feed, plan, y, &rows, &outcome) != 0) {
            ADD_FAILURE() << outcome.reason;
            break;
        }
        bandSizes->push_back(rows);
        PrintPlan band = plan;
        band.rows = FedRows(feed);
        ComposePrintRows(band, y, rows, out.data() + (size_t)y * s.width, (size_t)s.width);
    }
    FreePrintPlan(&plan);
    CloseSourceFeed(&feed);
    return out;
}

} // namespace

TEST(SourceFeed, BandsReadThroughTheReadersComposeAsTheWholeSource)
{
    const int w = 23, h = 31;   // each picture
    const Case cases[] = {
        {60, 90, 2, 0, 0, 1 << 20},  {60, 90, 2, 1, 0, 1},     {40, 13, 2, 0, 1, 1},  {40, 13, 2, 1, 1, 1},
        {50, 100, 2, 0, 1, 1},       {50, 100, 2, 1, 1, 1},    {30, 9, 3, 0, 0, 1},   {30, 9, 3, 1, 0, 500},
        {20, 200, 2, 1, 0, 1 << 20}, {70, 61, 2, 0, 0, 1000},
    };
    for (const Case &c : cases) {
        for (int separate = 0; separate < 2; ++separate) {
            // One strip of c.pictures pictures side by side, or each picture a file.
            std::vector<FILE *> files;
            std::vector<unsigned> strip((size_t)w * c.pictures * h);
            long long bytes = 0;
            for (int p = 0; p < (separate ? c.pictures : 1); ++p) {
                std::vector<unsigned> words;
                const int fw = separate ? w : w * c.pictures;
                files.push_back(BmpFile(fw, h, p, &words));
                bytes = 54 + (long long)((fw * 3 + 3) & ~3) * h;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < fw; ++x)
                        strip[(size_t)y * w * c.pictures + (separate ? p * w : 0) + x] = words[(size_t)y * fw + x];
            }
            const ComposeSettings s = {17.33, c.width, c.height, c.pictures, 2, c.aa, 0, 0, 0, c.print};
            std::vector<unsigned> whole((size_t)c.width * c.height);
            ASSERT_EQ(ComposeStreamed(strip.data(), w * c.pictures, h, s, whole.data()), 0);
            std::vector<int> bands;
            const std::vector<unsigned> fed =
                Fed(files, bytes, separate ? w : w * c.pictures, h, s, c.budget, 30, &bands);
            EXPECT_EQ(fed, whole) << c.width << " x " << c.height << " aa " << c.aa << " print " << c.print
                                  << " separate " << separate;
            if (c.budget == 1) {
                EXPECT_EQ(bands[0], 3) << "a tiny budget makes bands of 3 rows";
            }
            for (FILE *f : files) std::fclose(f);
        }
    }
}
