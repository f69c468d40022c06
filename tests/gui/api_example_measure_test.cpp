// The example program examples/measure under the real framework: a dropped
// picture, two real clicks, the line and its length label drawn into the
// picture exactly where the framework's primitives and font put them, and
// the length and mean colour printed; a right click ends the run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "composer_support.h"
#include "examples/measure/measure.h"
#include "imagetools_support.h"
#include "tools/font.h"

namespace {

// The picture file, the scratch image and the expected pixels share this size, so one (x, y) means
// the same pixel in each.
const int kWidth = 160, kHeight = 100;
const unsigned kYellow = 0xFFFF00;

using Pixels = std::set<std::pair<int, int>>;

std::string LogText(const std::string &path)
{
    // The example prints on the worker, so what still sits in the stream's buffer is flushed there
    // before the file is read through a second handle.
    gui::OnWorker([] { std::fflush(static_cast<FILE *>(ZUL_TextSlots[0].logFile)); });
    std::string text;
    // A file that cannot be opened gives an empty text, so a polling caller simply tries again.
    if (FILE *f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

// The pixels of the framework's own line, drawn into a scratch image.
Pixels FrameworkLine(int x0, int y0, int x1, int y1)
{
    Pixels line;
    gui::OnWorker([&] {
        ZUL_CreateImage(9, "scratch", -1, -1, kWidth, kHeight, 100);
        // Colour 1 is only a marker for finding the line again; the caller gives the collected
        // positions their real colour.
        DrawLine(1, x0, y0, x1, y1);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (ZUL_Pixels32[9][x + y * kWidth] == 1) line.insert({x, y});
        ZUL_DestroyImage(9);
        ZUL_RestoreImage();
    });
    return line;
}

// The built-in font's pixels of text standing on row y from column x.
Pixels TextPixels(const std::string &text, int x, int y)
{
    Pixels set;
    for (size_t i = 0; i < text.size(); ++i) {
        // Bit 0x80 is the leftmost column and each character advances 8 columns. The top glyph row
        // lies 14 above y, so text at (46, 57) starts in row 43.
        const unsigned char *rows = BuiltinGlyph(text[i]);
        for (int k = 0; k < FONT_GLYPH_HEIGHT; ++k)
            for (int j = 0; j < FONT_GLYPH_WIDTH; ++j)
                if (rows[k] & (0x80 >> j)) set.insert({x + 8 * static_cast<int>(i) + j, y - 14 + k});
    }
    return set;
}

// The mean colour along the line as the example defines it: the pixels
// nearest to length + 1 evenly spaced points.
int MeanColor(int x0, int y0, int x1, int y1, double length)
{
    // The length must round to at least 1, or the division by samples - 1 below has a zero
    // divisor. For (12, 14)-(40, 50) the length 45.6 gives 47 samples with t from 0/46 to 46/46,
    // so both end points count; the second sample is (13, 15).
    int samples = static_cast<int>(std::floor(length + 0.5)) + 1;
    long sum[3] = {0, 0, 0};
    for (int i = 0; i < samples; ++i) {
        double t = static_cast<double>(i) / (samples - 1);
        int x = static_cast<int>(std::floor(x0 + t * (x1 - x0) + 0.5));
        int y = static_cast<int>(std::floor(y0 + t * (y1 - y0) + 0.5));
        unsigned c = composertest::StereoPairColor(x, y, kWidth, kHeight);
        sum[0] += c >> 16 & 255;
        sum[1] += c >> 8 & 255;
        sum[2] += c & 255;
    }
    // Each channel's mean is cut to a whole number before packing as 0xRRGGBB: a mean of 99.9
    // counts as 99.
    return static_cast<int>(sum[0] / samples) << 16 | static_cast<int>(sum[1] / samples) << 8 |
           static_cast<int>(sum[2] / samples);
}

// Every mouse action is followed by a wait for a state it must cause, since the example runs on
// the worker while this body drives it from another thread.
TEST(ApiExampleMeasure, TwoClicksDrawTheLineLabelItsLengthAndPrintTheMeanColour)
{
    const std::string picture = gui::CurrentDirectory() + "\\measure_picture.bmp";
    const std::string log = gui::CurrentDirectory() + "\\measure_run.log";
    ASSERT_TRUE(composertest::WriteStereoPairBmp(picture, kWidth, kHeight));
    gui::RunFramework(MeasureSetup, MeasureMain, [&] {
        ASSERT_TRUE(ZUL_TextSlots[0].used);
        // The text window's output goes to a file that LogText can poll. The slot is changed on
        // the worker, the thread that prints to it, and before Start so that the first prompt is
        // caught.
        gui::OnWorker([&] {
            ZUL_TextSlots[0].logFile = std::fopen(log.c_str(), "wb");
            ZUL_TextSlots[0].logState = 1;
        });
        // The drop has to come before Start: the worker turns off file dropping on the control
        // window for as long as a run is active.
        composertest::DropOnControlWindow({gui::Widen(picture)});
        ASSERT_TRUE(composertest::Used(0));
        gui::PostCommand(gui::ControlWindow(), CMD_START);
        // A click counts as a point only once the input is active on image 0, so nothing is
        // pressed before that.
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1 && ZUL_PointInput.image == 0; }));
        EXPECT_TRUE(gui::WaitFor([&] { return LogText(log).find("Click two points in 000 measure_picture.bmp") != std::string::npos; }));

        const int x0 = 12, y0 = 14, x1 = 40, y1 = 50;
        gui::Activate(ZUL_ImageSlots[0].hwnd);
        ASSERT_TRUE(tooltest::MoveAwaited(0, x0, y0));
        tooltest::PressAtPixel(0, x0, y0);
        // The changed prompt proves that the first click was taken; moving on sooner could shift
        // the mouse before the point is recorded.
        ASSERT_TRUE(tooltest::WaitStatus("Click the second point"));
        ASSERT_TRUE(tooltest::MoveAwaited(0, x1, y1));
        tooltest::PressAtPixel(0, x1, y1);

        const double length = std::sqrt(double((x1 - x0) * (x1 - x0) + (y1 - y0) * (y1 - y0)));
        char label[32];
        std::snprintf(label, sizeof label, "%.1f px", length);
        int h, s, v;
        RgbToHsv(MeanColor(x0, y0, x1, y1, length), &h, &s, &v);
        char line[128];
        // The whole line is built from values computed here, with the label "45.6 px" inside it,
        // so one search checks points, length and colour together.
        std::snprintf(line, sizeof line, "(%d, %d)-(%d, %d): %s, mean colour H %d S %d V %d\n", x0, y0, x1, y1,
                      label, h, s, v);
        EXPECT_TRUE(gui::WaitFor([&] { return LogText(log).find(line) != std::string::npos; }))
            << line << "printed:\n" << LogText(log);
        // The next line is being asked for: the first one is drawn by now.
        ASSERT_TRUE(tooltest::WaitStatus("Click the first point"));

        Pixels yellow = FrameworkLine(x0, y0, x1, y1);
        // The label starts 6 columns right of the second point. With the baseline row at y1 + 7 =
        // 57 its glyphs fill rows 43 to 56, centred beside row 50.
        for (const auto &p : TextPixels(label, x1 + 6, y1 + 7)) yellow.insert(p);
        std::vector<unsigned> pixels;
        gui::OnWorker([&] { pixels.assign(ZUL_Pixels32[0], ZUL_Pixels32[0] + kWidth * kHeight); });
        int wrong = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                // Every pixel is checked, so a stray mark fails as well as a missing one. The top
                // byte is ignored, and only the first five differences are listed.
                unsigned expected = yellow.count({x, y}) ? kYellow : composertest::StereoPairColor(x, y, kWidth, kHeight);
                if ((pixels[y * kWidth + x] & 0xFFFFFF) != expected && ++wrong <= 5)
                    ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        EXPECT_EQ(wrong, 0);
        // The comparison above read the pixel memory; this one looks at the window itself.
        EXPECT_TRUE(imagetest::WaitScreenColor(ZUL_ImageSlots[0].hwnd, x0, y0, static_cast<int>(kYellow)))
            << "the picture is shown again";

        // A right click before the next first point ends the run.
        tooltest::PressAtPixel(0, 70, 20, MOUSEEVENTF_RIGHTDOWN);
        EXPECT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }));
        EXPECT_TRUE(gui::WaitFor([&] { return LogText(log).find("Run ended.\n") != std::string::npos; }));
    });
}

TEST(ApiExampleMeasure, WithoutAPictureItSaysWhatToDo)
{
    const std::string log = gui::CurrentDirectory() + "\\measure_nopicture.log";
    gui::RunFramework(MeasureSetup, MeasureMain, [&] {
        gui::OnWorker([&] {
            ZUL_TextSlots[0].logFile = std::fopen(log.c_str(), "wb");
            ZUL_TextSlots[0].logState = 1;
        });
        // Start without a drop: the run has to print its advice and end by itself, as no Stop is
        // posted.
        gui::PostCommand(gui::ControlWindow(), CMD_START);
        EXPECT_TRUE(gui::WaitFor([&] {
            return LogText(log).find("No picture in image 0: drop one on the control window, press Start.\n") !=
                   std::string::npos;
        }));
        EXPECT_TRUE(gui::WaitFor([] { return RunActive.load() == 0; }));
    });
}

}  // namespace
