// The point input's rules without a window: the flags of ZUL_PointInput fed
// pass by pass, against the outputs, bands and prompts they must give.
#include <gtest/gtest.h>
#include <climits>
#include "tests/unit/tools_image.h"
#include "tools/pickrules.h"

namespace {

TEST(PickRules, CircleRadiusRoundsToNearest)
{
    struct Case { int cx, cy, x, y, r; };
    const Case cases[] = {
        {10, 10, 13, 14, 5}, {10, 10, 11, 11, 1}, {10, 10, 10, 10, 0}, {0, 0, 1, 1, 1},
        {0, 0, 2, 1, 2},      // 2.236 + 0.5
        {0, 0, 3, 2, 4},      // 3.606 + 0.5
        {5, 5, 0, 0, 7},      // 7.071, direction does not matter
        {0, 0, 65535, 65535, 92680},  // 92680.27
    };
    for (const Case &c : cases)
        EXPECT_EQ(CircleRadius(c.cx, c.cy, c.x, c.y), c.r) << c.x << ", " << c.y;
}

TEST(PickRules, OrderCorners)
{
    int x0 = 50, y0 = 40, x1 = 10, y1 = 20;
    OrderCorners(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 10);
    EXPECT_EQ(y0, 20);
    EXPECT_EQ(x1, 50);
    EXPECT_EQ(y1, 40);
    x0 = 3, y0 = 9, x1 = 7, y1 = 2;
    OrderCorners(&x0, &y0, &x1, &y1);
    EXPECT_EQ(x0, 3);
    EXPECT_EQ(y0, 2);
    EXPECT_EQ(x1, 7);
    EXPECT_EQ(y1, 9);
}

// One pass's input: which flags the window procedure set before it.
struct Pass {
    char event;   // 'm' move, 'c' click, 'x' cancel, 'b' click and cancel together, '-' nothing
    int x, y;
    int wantChanges;
    int wantResult;   // result after the pass
};

struct RulesCase {
    const char *name;
    int shape;
    std::vector<Pass> passes;
    int stopped;      // FinishPick after a stop request
    int result, x0, y0, x1, y1;
    int pendingX = -1, pendingY = -1;   // a move recorded after the last pass
};

void Feed(ZUL_PointInputRecord *in, const Pass &p)
{
    if (p.event == 'm') {
        in->moved = 1;
        in->moveX = p.x;
        in->moveY = p.y;
    }
    if (p.event == 'c' || p.event == 'b') {
        in->clicked = 1;
        in->clickX = p.x;
        in->clickY = p.y;
    }
    if (p.event == 'x' || p.event == 'b')
        in->cancelled = 1;
}

TEST(PickRules, PassByPass)
{
    const int B = PICK_BAND_MOVED, F = PICK_ASK_FIRST, S = PICK_ASK_SECOND;
    const RulesCase cases[] = {
        {"point: a click", PICK_POINT, {{'m', 3, 4, 0, -1}, {'c', 5, 6, 0, 0}}, 0, 0, 5, 6, 0, 0},
        {"point: a cancel", PICK_POINT, {{'x', 5, 6, 0, 1}}, 0, 1, 0, 0, 0, 0},
        {"point: click and cancel in one pass is a click", PICK_POINT, {{'b', 5, 6, 0, 0}}, 0, 0, 5, 6, 0, 0},
        {"row: moves move the band", PICK_ROW, {{'m', 3, 4, B, -1}, {'c', 7, 8, B, 0}}, 0, 0, 7, 8, 0, 0},
        {"rectangle: corners ordered", PICK_RECTANGLE,
         {{'c', 50, 40, B | S, -1}, {'m', 30, 30, B, -1}, {'c', 10, 20, B, 0}}, 0, 0, 10, 20, 50, 40},
        {"rectangle: cancel while dragging picks again", PICK_RECTANGLE,
         {{'c', 5, 5, B | S, -1}, {'m', 9, 9, B, -1}, {'x', 9, 9, B | F, -1}, {'m', 1, 1, 0, -1},
          {'c', 30, 30, B | S, -1}, {'c', 40, 35, B, 0}},
         0, 0, 30, 30, 40, 35},
        {"line: cancel before the first point", PICK_LINE, {{'m', 2, 2, 0, -1}, {'x', 2, 2, 0, 1}}, 0, 1, 0, 0, 0, 0},
        {"circle: radius from the second click", PICK_CIRCLE, {{'c', 10, 10, B | S, -1}, {'c', 13, 14, B, 0}}, 0, 0,
         10, 10, 13, 14},
        {"line: stop while dragging ends at the mouse", PICK_LINE, {{'c', 5, 5, B | S, -1}, {'m', 25, 15, B, -1}}, 1,
         0, 5, 5, 25, 15},
        {"rectangle: stop with a move still pending takes it", PICK_RECTANGLE, {{'c', 50, 40, B | S, -1}}, 1, 0, 12,
         22, 50, 40, 12, 22},
        {"point: stop before a click gives zeros", PICK_POINT, {{'m', 33, 44, 0, -1}}, 1, 0, 0, 0, 0, 0},
    };
    TestImage image(32, 64, 48);
    image.FillDistinct();
    const std::vector<unsigned char> before = image.Snapshot();
    for (const RulesCase &t : cases) {
        SCOPED_TRACE(t.name);
        ZUL_PointInputRecord in = {1, image.index(), 0, 0, 0, 0, 0, 0, 0};
        PickSession s;
        int w = t.shape == PICK_ROW ? image.width() : 0;
        int begin = BeginPick(&s, t.shape, w, 0, &in);
        EXPECT_EQ(begin, t.shape == PICK_ROW ? B : 0);
        for (const Pass &p : t.passes) {
            Feed(&in, p);
            EXPECT_EQ(StepPick(&s, &in), p.wantChanges) << p.event << " " << p.x << ", " << p.y;
            EXPECT_EQ(s.result, p.wantResult);
            // Clicks and cancels are consumed; a cancel that came with the
            // ending click is left for the next input to clear.
            EXPECT_EQ(in.clicked, 0);
            EXPECT_EQ(in.cancelled, p.event == 'b' ? 1 : 0);
        }
        if (t.pendingX >= 0)
            Feed(&in, {'m', t.pendingX, t.pendingY, 0, 0});
        FinishPick(&s, &in, t.stopped);
        EXPECT_EQ(s.result, t.result);
        EXPECT_EQ(s.x0, t.x0);
        EXPECT_EQ(s.y0, t.y0);
        if (IsTwoPointShape(t.shape)) {
            EXPECT_EQ(s.x1, t.x1);
            EXPECT_EQ(s.y1, t.y1);
        }
        EXPECT_EQ(s.bandShown, 0);
        EXPECT_EQ(image.Snapshot(), before) << "a band was left in the image";
    }
}

// While dragging, the band is exactly the inverted shape from the first
// point to the mouse; a placement frame gets its cross only above 8 x 8.
TEST(PickRules, BandsAreTheInvertedShapes)
{
    TestImage image(32, 64, 48);
    image.Fill(0x00112233);
    const std::vector<unsigned char> before = image.Snapshot();
    const unsigned inverted = 0x00112233u ^ 0x00FFFFFFu;

    struct Case { const char *name; int shape, w, h; int x0, y0, x1, y1; void (*reference)(); };
    const Case cases[] = {
        {"line", PICK_LINE, 0, 0, 5, 6, 30, 20, [] { InvertLine(5, 6, 30, 20); }},
        {"frame", PICK_RECTANGLE, 0, 0, 50, 40, 10, 20, [] { InvertFrame(10, 20, 50, 40); }},
        {"circle", PICK_CIRCLE, 0, 0, 20, 20, 23, 24, [] { InvertCircle(20, 20, 5); }},
        {"row", PICK_ROW, 64, 0, 0, 0, 9, 17, [] { InvertLine(0, 17, 63, 17); }},
        {"column", PICK_COLUMN, 0, 48, 0, 0, 9, 17, [] { InvertLine(9, 0, 9, 47); }},
        {"placement 9 x 9", PICK_PLACEMENT, 9, 9, 0, 0, 20, 20,
         [] { InvertFrame(16, 16, 24, 24); InvertLine(17, 17, 23, 23); InvertLine(23, 17, 17, 23); }},
        {"placement 5 x 5", PICK_PLACEMENT, 5, 5, 0, 0, 20, 20, [] { InvertFrame(18, 18, 22, 22); }},
        {"placement 10 x 9, corner from truncated halves", PICK_PLACEMENT, 10, 9, 0, 0, 20, 20,
         [] { InvertFrame(15, 16, 24, 24); InvertLine(16, 17, 23, 23); InvertLine(23, 17, 16, 23); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ZUL_PointInputRecord in = {1, image.index(), 0, 0, 0, 0, 0, 0, 0};
        PickSession s;
        BeginPick(&s, c.shape, c.w, c.h, &in);
        if (IsTwoPointShape(c.shape)) {
            Feed(&in, {'c', c.x0, c.y0, 0, 0});
            StepPick(&s, &in);
        }
        Feed(&in, {'m', c.x1, c.y1, 0, 0});
        StepPick(&s, &in);
        const std::vector<unsigned char> shown = image.Snapshot();
        // The reference drawn over the shown band removes it exactly.
        c.reference();
        EXPECT_EQ(image.Snapshot(), before);
        c.reference();
        EXPECT_EQ(image.Snapshot(), shown);
        EXPECT_FALSE(image.PixelsEqualTo(inverted).empty());
        FinishPick(&s, &in, 1);
        EXPECT_EQ(image.Snapshot(), before);
    }
}

// Frames of any size at any mouse position stay within int arithmetic and
// leave the image as it was once removed.
TEST(PickRules, PlacementFramesOfExtremeSizes)
{
    TestImage image(32, 16, 12);
    image.FillDistinct();
    const std::vector<unsigned char> before = image.Snapshot();
    struct Case { int w, h, x, y; };
    const Case cases[] = {
        {INT_MAX, INT_MAX, 0, 0}, {INT_MAX, 9, INT_MAX, INT_MIN}, {9, INT_MAX, INT_MIN, INT_MAX},
        {20, 20, 8, 6}, {1, 1, 3, 3}, {0, 0, 3, 3},
    };
    for (const Case &c : cases) {
        ZUL_PointInputRecord in = {1, image.index(), 0, c.x, c.y, 0, 0, 0, 0};
        PickSession s;
        BeginPick(&s, PICK_PLACEMENT, c.w, c.h, &in);
        FinishPick(&s, &in, 1);
        EXPECT_EQ(image.Snapshot(), before) << c.w << " x " << c.h << " at " << c.x << ", " << c.y;
    }
}

}  // namespace
