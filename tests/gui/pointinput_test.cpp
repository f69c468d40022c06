// The point input through the real mouse: each picker's prompts, band and
// outputs, the cancel and stop rules, and the image left exactly as it was
// once every band has gone.
#include <gtest/gtest.h>
#include "imagetools_support.h"

using namespace tooltest;
using imagetest::Create32;
using imagetest::OnWorkerResult;

namespace {

// A pixel of the band that shows while the mouse is at the second place.
struct PickCase {
    const char *name;
    int kind;
    int w, h;                   // placement frame
    POINT first, second;        // click, or first and second point
    int a, b, c, d;             // expected outputs (c, d unused: -1)
    POINT bandPixel;            // inverted while the mouse is at `second`
};

// The value FillDistinct32 gives pixel (x, y) of an 80-pixel-wide image.
unsigned Distinct(int x, int y)
{
    return 0x00204000u + static_cast<unsigned>(x + y * 80) * 37u;
}

bool IsTwoPoint(int kind)
{
    return kind == LINE_PICK || kind == RECTANGLE_PICK || kind == CIRCLE_PICK;
}

TEST(PointInput, EveryPickerTakesItsPointsWithPromptsAndBand)
{
    const PickCase cases[] = {
        {"point", POINT_PICK, 0, 0, {7, 8}, {7, 8}, 7, 8, -1, -1, {-1, -1}},
        {"row", ROW_PICK, 0, 0, {30, 12}, {30, 12}, 30, 12, -1, -1, {0, 12}},
        {"column", COLUMN_PICK, 0, 0, {33, 9}, {33, 9}, 33, 9, -1, -1, {33, 0}},
        {"placement 9x9", PLACEMENT_PICK, 9, 9, {20, 20}, {20, 20}, 20, 20, -1, -1, {16, 16}},
        {"placement 5x5", PLACEMENT_PICK, 5, 5, {20, 20}, {20, 20}, 20, 20, -1, -1, {18, 18}},
        {"line", LINE_PICK, 0, 0, {5, 6}, {30, 7}, 5, 6, 30, 7, {30, 7}},
        {"rectangle", RECTANGLE_PICK, 0, 0, {50, 40}, {10, 20}, 10, 20, 50, 40, {10, 20}},
        {"circle r5", CIRCLE_PICK, 0, 0, {10, 10}, {13, 14}, 10, 10, 5, -1, {15, 10}},
        {"circle r1", CIRCLE_PICK, 0, 0, {10, 10}, {11, 11}, 10, 10, 1, -1, {11, 10}},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(3, "pick", 80, 60, 100, 300, 200), 0);
        ASSERT_EQ(Create32(4, "other", 40, 40, 100, 500, 200), 0);
        FillDistinct32(3);
        const std::vector<unsigned char> before = PixelBytes(3);
        for (const PickCase &t : cases) {
            SCOPED_TRACE(t.name);
            gui::OnWorker([] { ZUL_SelectImage(4); });
            PickCall call;
            gui::Activate(Slot(3).hwnd);
            MoveToPixel(3, t.first.x, t.first.y);
            ASSERT_TRUE(StartPicker(t.kind, 3, &call, t.w, t.h));
            EXPECT_EQ(ZUL_CurrentImage, 3);
            EXPECT_TRUE(WaitStatus(IsTwoPoint(t.kind) ? "Click the first point" : "Click a point"));
            if (IsTwoPoint(t.kind)) {
                ASSERT_TRUE(MoveAwaited(3, t.first.x, t.first.y));
                PressAtPixel(3, t.first.x, t.first.y);
                EXPECT_TRUE(WaitStatus("Click the second point"));
            }
            ASSERT_TRUE(MoveAwaited(3, t.second.x, t.second.y));
            if (t.bandPixel.x >= 0) {
                unsigned expected = Distinct(t.bandPixel.x, t.bandPixel.y) ^ 0xFFFFFFu;
                EXPECT_TRUE(gui::WaitFor([&] { return Pixel32(3, t.bandPixel.x, t.bandPixel.y) == expected; }))
                    << "band pixel (" << t.bandPixel.x << ", " << t.bandPixel.y << ")";
            }
            // The cross inside a placement frame larger than 8 x 8 (its
            // corner is the band pixel).
            if (t.kind == PLACEMENT_PICK) {
                int x = t.bandPixel.x + 1, y = t.bandPixel.y + 1;
                EXPECT_EQ(Pixel32(3, x, y) != Distinct(x, y), t.w > 8);
            }
            PressAtPixel(3, t.second.x, t.second.y);
            ASSERT_TRUE(WaitPickDone(&call));
            EXPECT_EQ(call.result, 0);
            EXPECT_EQ(call.a, t.a);
            EXPECT_EQ(call.b, t.b);
            if (t.c >= 0)
                EXPECT_EQ(call.c, t.c);
            if (t.d >= 0)
                EXPECT_EQ(call.d, t.d);
            EXPECT_EQ(PixelBytes(3), before) << "the band was not removed exactly";
            EXPECT_TRUE(WaitStatus(DepthStatus()));
            EXPECT_EQ(ZUL_PointInput.active, 0);
            EXPECT_EQ(ZUL_PointInput.image, -1);
            EXPECT_EQ(ZUL_CurrentImage, 3);
        }
    });
}

}  // namespace
