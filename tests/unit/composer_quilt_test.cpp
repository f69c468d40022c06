// Quilts: the tiles of a COLS x ROWS grid become the strip's pictures in
// view order, bottom row first or top row first, with the columns and rows
// left over in no tile; and the options that ask for them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "composer/console/cmdline.h"
#include "composer/console/quilt.h"

namespace {

// A quilt whose every pixel tells its place: 0xTTYYXX with TT the tile it
// lies in as drawn by hand below (0xEE outside every tile).
TEST(Quilt, TilesBecomeTheStripsPicturesInViewOrder)
{
    // 3 x 2 tiles of 4 x 3 pixels in a 13 x 7 quilt: one column at the right
    // and one row left over.
    const int width = 13, height = 7, cols = 3, rows = 2, tw = 4, th = 3;
    for (int top = 0; top <= 1; ++top) {
        SCOPED_TRACE(top ? "top first" : "bottom first");
        const int gridTop = top ? 0 : 1;   // the row left over is at the top when bottom first
        std::vector<unsigned> quilt((size_t)width * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int inside = x < cols * tw && y >= gridTop && y < gridTop + rows * th;
                const int row = (y - gridTop) / th, column = x / tw;
                // View number from the row counted the way the order says.
                const unsigned view = inside ? (unsigned)(column + cols * (top ? row : rows - 1 - row)) : 0xEEu;
                quilt[(size_t)y * width + x] = view << 16 | (unsigned)y << 8 | (unsigned)x;
            }
        std::vector<unsigned> strip((size_t)cols * rows * tw * th, 0xDEADBEEFu);
        QuiltToStrip(quilt.data(), width, height, cols, rows, top, strip.data());
        for (int v = 0; v < cols * rows; ++v)
            for (int y = 0; y < th; ++y)
                for (int x = 0; x < tw; ++x) {
                    const unsigned got = strip[(size_t)y * cols * rows * tw + (size_t)v * tw + x];
                    EXPECT_EQ(got >> 16, (unsigned)v) << "view " << v << " at " << x << "," << y;
                    EXPECT_EQ(got & 0xFF, (unsigned)((got & 0xFF) / tw * tw + x)) << "columns kept in order";
                    EXPECT_EQ((got >> 8) & 0xFF, (unsigned)(gridTop + (top ? v / cols : rows - 1 - v / cols) * th + y));
                }
    }
}

TEST(Quilt, TheOptionsTakeAGridAndAnOrder)
{
    char message[300];
    ComposeJob job;
    const wchar_t *good[] = {L"quilt.png", L"out.png", L"--quilt", L"8x6", L"--quilt-order=top"};
    ASSERT_EQ(ParseComposeCommandLine(5, good, &job, message, sizeof message), 0) << message;
    EXPECT_EQ(job.quiltCols, 8);
    EXPECT_EQ(job.quiltRows, 6);
    EXPECT_EQ(job.quiltTop, 1);
    EXPECT_EQ(job.settings.picNum, 48);
    EXPECT_EQ(job.settings.viewNum, 2) << "views stay what --views says";
    const wchar_t *plain[] = {L"quilt.png", L"out.png", L"--quilt=5X9"};
    ASSERT_EQ(ParseComposeCommandLine(3, plain, &job, message, sizeof message), 0) << message;
    EXPECT_EQ(job.quiltTop, 0);
    EXPECT_EQ(job.settings.picNum, 45);
    struct Bad { std::vector<const wchar_t *> args; const char *message; } bad[] = {
        {{L"q.png", L"o.png", L"--quilt", L"8"}, "zulcompose: --quilt: 8 is not COLSxROWS of 1 to 256 each"},
        {{L"q.png", L"o.png", L"--quilt", L"0x3"}, "zulcompose: --quilt: 0x3 is not COLSxROWS of 1 to 256 each"},
        {{L"q.png", L"o.png", L"--quilt", L"3x257"}, "zulcompose: --quilt: 3x257 is not COLSxROWS of 1 to 256 each"},
        {{L"q.png", L"o.png", L"--quilt", L"3x2x1"}, "zulcompose: --quilt: 3x2x1 is not COLSxROWS of 1 to 256 each"},
        {{L"q.png", L"o.png", L"--quilt-order", L"left"}, "zulcompose: --quilt-order: left is not top or bottom"},
        {{L"q.png", L"o.png", L"--quilt-order", L"top"}, "zulcompose: --quilt-order goes with --quilt"},
        {{L"a.png", L"b.png", L"o.png", L"--quilt", L"2x2"},
         "zulcompose: --quilt goes with one picture, without --pictures"},
        {{L"q.png", L"o.png", L"--quilt", L"2x2", L"--pictures", L"4"},
         "zulcompose: --quilt goes with one picture, without --pictures"},
        {{L"q.png", L"o.png", L"--quilt", L"20x13"},
         "zulcompose: --quilt 20x13 holds 260 views, more than the 256 pictures a composition may have"},
        {{L"--pitch-test", L"t.png", L"--from", L"1", L"--to", L"2", L"--step", L"1", L"--quilt", L"2x2"},
         "zulcompose: --quilt is not an option of --pitch-test"},
    };
    for (const Bad &b : bad) {
        EXPECT_EQ(ParseComposeCommandLine((int)b.args.size(), b.args.data(), &job, message, sizeof message),
                  EXIT_BAD_COMMAND_LINE)
            << b.message;
        EXPECT_STREQ(message, b.message);
    }
}

} // namespace
