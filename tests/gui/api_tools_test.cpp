// The text and point-input calls of zulkan.h under the real framework: text
// standing on the row given, in the label colour; the pickers driven by the
// real mouse, with the framework's prompts, band and results.
#include <gtest/gtest.h>
#include <set>
#include <utility>

#include "base/base.h"
#include "imagetools_support.h"
#include "tools/font.h"

using namespace tooltest;
using imagetest::Create32;
using gui::OnWorkerResult;

// Checked at compile time, so a value that differs stops the build instead of waiting for a test
// to run.
static_assert(ZUL_STRETCH_COLORONCOLOR == COLORONCOLOR && ZUL_STRETCH_HALFTONE == HALFTONE,
              "the stretch constants are the platform's modes");

namespace {

// Green is the middle byte, so the value reads the same with red or blue in the low byte. It can
// be compared with both the label colour and a stored pixel without swapping bytes.
const int kGreen = 0x00FF00;

using PixelSetW = std::set<std::pair<int, int>>;

// Where the glyph of c drawn with its cursor at (x, y) sets pixels.
PixelSetW GlyphPixels(char c, int x, int y)
{
    // The cursor row lies just below the glyph: row k lands on y - FONT_GLYPH_HEIGHT + k, so the
    // last row is y - 1. Within a row, bit 0x80 is the leftmost pixel.
    PixelSetW set;
    const unsigned char *rows = BuiltinGlyph(c);
    for (int k = 0; k < FONT_GLYPH_HEIGHT; ++k)
        for (int j = 0; j < FONT_GLYPH_WIDTH; ++j)
            if (rows[k] & (0x80 >> j)) set.insert({x + j, y - FONT_GLYPH_HEIGHT + k});
    return set;
}

// Scans the whole image on the worker, so a comparison with an expected set also fails on a stray
// pixel far from the text.
PixelSetW PixelsOfColor(int index, unsigned color)
{
    PixelSetW set;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (ZUL_Pixels32[index][x + y * s.width] == color) set.insert({x, y});
    });
    return set;
}

TEST(ApiImageText, TextStandsOnTheRowGivenInTheLabelColour)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(2, "text", 60, 50, 100), 0);
        int x = -1, y = -1, drawColor = -1, label = -1;
        gui::OnWorker([&] {
            // Read before the label colour changes, to show later that setting one colour leaves
            // the other alone.
            drawColor = ZUL_GetDrawColor();
            ZUL_SetImageTextCursor(10, 20);
            ZUL_SetLabelColor(kGreen);
            label = ZUL_GetLabelColor();
            ZUL_ImagePrintf("%c", 'A');
            ZUL_GetImageTextCursor(&x, &y);
        });
        EXPECT_EQ(label, kGreen);
        EXPECT_EQ(PixelsOfColor(2, kGreen), GlyphPixels('A', 10, 20)) << "rows 6..19, columns 10..17";
        // One character moves the cursor by the 8 columns of its cell, 10 + 8 = 18, and leaves the
        // row as it was.
        EXPECT_EQ(x, 18);
        EXPECT_EQ(y, 20);
        EXPECT_EQ(OnWorkerResult([] { return ZUL_GetDrawColor(); }), drawColor) << "the drawing colour is its own";

        // A line feed returns to the left margin the cursor call set.
        gui::OnWorker([&] {
            // From (18, 20) the feed goes to x 10 and down by 16 rows, two more than the glyph's
            // 14. Each coordinate is then fetched alone, with null for the other.
            ZUL_ImagePrintf("\n");
            ZUL_GetImageTextCursor(&x, nullptr);
            ZUL_GetImageTextCursor(nullptr, &y);
        });
        EXPECT_EQ(x, 10);
        EXPECT_EQ(y, 36);
    });
}

// A public picker run on the worker while the driver moves and clicks.
struct ApiPick {
    const char *name;
    int kind;                   // LINE_PICK, RECTANGLE_PICK, CIRCLE_PICK or POINT_PICK
    // For POINT_PICK only `second` is clicked; the mouse is merely placed at `first` before the
    // picker starts.
    POINT first, second;
    // In the order of the picker's output arguments: x, y for a point, both ends for a line, the
    // low corner then the high one for a rectangle, centre and radius for a circle.
    int a, b, c, d;             // expected outputs (-1 unused)
    POINT bandPixel;            // inverted while the mouse is at `second` (x -1: none)
};

// The circle picker has three outputs, so call->d is not written for it. The default branch takes
// every kind not named above it.
int CallApiPicker(int kind, int image, PickCall *call)
{
    switch (kind) {
    case POINT_PICK: return ZUL_PickPoint(image, &call->a, &call->b);
    case LINE_PICK: return ZUL_PickLine(image, &call->a, &call->b, &call->c, &call->d);
    case RECTANGLE_PICK: return ZUL_PickRectangle(image, &call->a, &call->b, &call->c, &call->d);
    default: return ZUL_PickCircle(image, &call->a, &call->b, &call->c);
    }
}

// The lambda copies the pointer, not the PickCall, so the caller's object must live until the pick
// is done. `done` is set after `result`, and the function returns once the picker is active on
// this image, so that no click comes too early.
bool StartApiPicker(int kind, int image, PickCall *call)
{
    gui::OnWorkerAsync([=] {
        call->result = CallApiPicker(kind, image, call);
        call->done = 1;
    });
    return gui::WaitFor([&] { return ZUL_PointInput.active == 1 && ZUL_PointInput.image == image; });
}

// Gives each pixel of an 80 pixel wide image its own value, so a band pixel left behind or
// restored wrongly can't match by chance. The formula must agree with what FillDistinct32 wrote.
unsigned Distinct(int x, int y)
{
    return 0x00204000u + static_cast<unsigned>(x + y * 80) * 37u;
}

TEST(ApiPickers, RealClicksGiveTheFrameworksPoints)
{
    // The rectangle is dragged from (50, 40) to (10, 20), yet its corners come back sorted. The
    // circle's second point is 3 across and 4 down from the centre, giving radius 5, so the band
    // passes through (10 + 5, 10).
    const ApiPick cases[] = {
        {"point", POINT_PICK, {7, 8}, {7, 8}, 7, 8, -1, -1, {-1, -1}},
        {"line", LINE_PICK, {5, 6}, {30, 7}, 5, 6, 30, 7, {30, 7}},
        {"rectangle dragged up and left", RECTANGLE_PICK, {50, 40}, {10, 20}, 10, 20, 50, 40, {10, 20}},
        {"circle", CIRCLE_PICK, {10, 10}, {13, 14}, 10, 10, 5, -1, {15, 10}},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(3, "pick", 80, 60, 100, 300, 200), 0);
        ASSERT_EQ(Create32(4, "other", 40, 40, 100, 500, 200), 0);
        FillDistinct32(3);
        // Taken once, before the first case: every case is compared with the same bytes.
        const std::vector<unsigned char> before = PixelBytes(3);
        for (const ApiPick &t : cases) {
            SCOPED_TRACE(t.name);
            // Another image is made current first, so finding 3 current below is the picker's
            // doing.
            gui::OnWorker([] { ZUL_SelectImage(4); });
            const bool twoPoints = t.kind != POINT_PICK;
            PickCall call;
            gui::Activate(Slot(3).hwnd);
            MoveToPixel(3, t.first.x, t.first.y);
            ASSERT_TRUE(StartApiPicker(t.kind, 3, &call));
            EXPECT_EQ(ZUL_CurrentImage, 3) << "the image picked in becomes current";
            EXPECT_TRUE(WaitStatus(twoPoints ? "Click the first point" : "Click a point"));
            if (twoPoints) {
                ASSERT_TRUE(MoveAwaited(3, t.first.x, t.first.y));
                PressAtPixel(3, t.first.x, t.first.y);
                EXPECT_TRUE(WaitStatus("Click the second point"));
            }
            ASSERT_TRUE(MoveAwaited(3, t.second.x, t.second.y));
            if (t.bandPixel.x >= 0) {
                // The band inverts the 24 colour bits. Pixel (30, 7) has index 590 and value
                // 0x209546, so under the line it must read 0xDF6AB9.
                const unsigned inverted = Distinct(t.bandPixel.x, t.bandPixel.y) ^ 0xFFFFFFu;
                EXPECT_TRUE(gui::WaitFor([&] { return Pixel32(3, t.bandPixel.x, t.bandPixel.y) == inverted; }))
                    << "the rubber band shows";
            }
            PressAtPixel(3, t.second.x, t.second.y);
            ASSERT_TRUE(WaitPickDone(&call));
            EXPECT_EQ(call.result, 0);
            const int outputs[4] = {call.a, call.b, call.c, call.d}, expected[4] = {t.a, t.b, t.c, t.d};
            for (int i = 0; i < 4; ++i) {
                // Outputs marked -1 are skipped, since the picker of that kind has no such
                // argument.
                if (expected[i] >= 0) {
                    EXPECT_EQ(outputs[i], expected[i]) << "output " << i;
                }
            }
            EXPECT_EQ(PixelBytes(3), before) << "the band was removed exactly";
            EXPECT_TRUE(WaitStatus(DepthStatus()));
            EXPECT_EQ(ZUL_CurrentImage, 3) << "and stays current";
        }
    });
}

TEST(ApiPickers, CancelledAndNoSuchImage)
{
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(3, "pick", 80, 60, 100, 300, 200), 0);
        PickCall call;
        gui::Activate(Slot(3).hwnd);
        ASSERT_TRUE(StartApiPicker(RECTANGLE_PICK, 3, &call));
        // The right button cancels before any point is set: the result is 1 and the outputs are 0.
        PressAtPixel(3, 9, 9, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(WaitPickDone(&call));
        EXPECT_EQ(call.result, 1);
        EXPECT_EQ(call.a, 0);
        EXPECT_EQ(call.d, 0);

        // Slot 5 gets no image in this run; 256 and -1 are refused with the same result, 2.
        for (int image : {5, 256, -1}) {
            // Starting from -5 shows that a refused call still clears its outputs. The line picker
            // below also takes null for all of them.
            int x = -5, y = -5, r = -5;
            EXPECT_EQ(OnWorkerResult([&] { return ZUL_PickPoint(image, &x, &y); }), 2) << image;
            EXPECT_EQ(OnWorkerResult([&] { return ZUL_PickCircle(image, &x, &y, &r); }), 2) << image;
            EXPECT_EQ(OnWorkerResult([&] { return ZUL_PickLine(image, nullptr, nullptr, nullptr, nullptr); }), 2);
            EXPECT_EQ(x, 0);
            EXPECT_EQ(r, 0);
            EXPECT_EQ(ZUL_PointInput.active, 0);
        }
    });
}

// Stop ends a picker with a result of its own; the outputs hold what was
// reached: the first point clicked and the mouse position as the second.
TEST(ApiPickers, StopGivesItsOwnResultWithThePointsReached)
{
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(3, "pick", 80, 60, 100, 300, 200), 0);
        PickCall call;
        gui::Activate(Slot(3).hwnd);
        MoveToPixel(3, 5, 6);
        ASSERT_TRUE(StartApiPicker(LINE_PICK, 3, &call));
        ASSERT_TRUE(MoveAwaited(3, 5, 6));
        PressAtPixel(3, 5, 6);
        EXPECT_TRUE(WaitStatus("Click the second point"));
        ASSERT_TRUE(MoveAwaited(3, 30, 7));
        // The second point is never clicked, so (30, 7) below can only be the mouse position.
        StopRequest.store(1);
        ASSERT_TRUE(WaitPickDone(&call));
        EXPECT_EQ(call.result, ZUL_PICK_STOPPED);
        EXPECT_EQ(call.a, 5);
        EXPECT_EQ(call.b, 6);
        EXPECT_EQ(call.c, 30);
        EXPECT_EQ(call.d, 7);
        // A picker that ends by its clicks is ZUL_OK again.
        PickCall point;
        // The test doesn't clear StopRequest itself, so this also shows that an earlier stop does
        // not end the next picker.
        ASSERT_TRUE(StartApiPicker(POINT_PICK, 3, &point));
        ASSERT_TRUE(MoveAwaited(3, 9, 9));
        PressAtPixel(3, 9, 9);
        ASSERT_TRUE(WaitPickDone(&point));
        EXPECT_EQ(point.result, ZUL_OK);
    });
}

static_assert(ZUL_VERSION_AT_LEAST(ZUL_VERSION_MAJOR, ZUL_VERSION_MINOR), "the header's own version");
// The major number decides before the minor one: a header at 2.0 satisfies 1.99.
static_assert(ZUL_VERSION_AT_LEAST(ZUL_VERSION_MAJOR - 1, 99), "any minor of an older major");
static_assert(!ZUL_VERSION_AT_LEAST(ZUL_VERSION_MAJOR, ZUL_VERSION_MINOR + 1), "a later minor");
static_assert(!ZUL_VERSION_AT_LEAST(ZUL_VERSION_MAJOR + 1, 0), "a later major");

}  // namespace
