// The platform-free rules of the shell: cutting ANSI text, the status line's
// padding, the snapping rule, the control window's keys and the colour byte
// order.
#include <gtest/gtest.h>
#include <string>
#include "base/snap.h"
#include "base/textcut.h"
#include "base/winvalues.h"

namespace {

TEST(ControlWindowKeys, StartStopExitAndEscapeOnly)
{
    const int passed[] = {'X', 'S', 'C', 0x1B};
    for (int k : passed) EXPECT_EQ(IsControlWindowKey(k), 1) << k;
    const int notPassed[] = {'Q', 'x', 's', '5', 0x0D, 0};
    for (int k : notPassed) EXPECT_EQ(IsControlWindowKey(k), 0) << k;
}

TEST(SwapRedBlue, ExchangesOuterBytes)
{
    EXPECT_EQ(SwapRedBlue(0xFF0000u), 0x0000FFu);
    EXPECT_EQ(SwapRedBlue(0x123456u), 0x563412u);
    EXPECT_EQ(SwapRedBlue(0x00FF00u), 0x00FF00u);
}

bool NoLeadBytes(unsigned char)
{
    return false;
}

TEST(TextCut, NeverSplitsADoubleByteCharacter)
{
    // "aあいb" in code page 932: a, 82 A0, 82 A2, b.
    const char text[] = "a\x82\xA0\x82\xA2" "b";
    const struct {
        size_t max;
        size_t fit;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {100, 6}};
    for (const auto &c : cases)
        EXPECT_EQ(FitLengthWithLeadBytes(text, c.max, IsCp932LeadByte), c.fit) << c.max;
    EXPECT_EQ(FitLengthWithLeadBytes(text, 2, NoLeadBytes), 2u);
    // A lead byte at the very end (broken text) counts as one byte.
    EXPECT_EQ(FitLengthWithLeadBytes("ab\x82", 3, IsCp932LeadByte), 3u);
    std::string big(5000, 'z');
    EXPECT_EQ(FitLengthWithLeadBytes(big.c_str(), 4095, IsCp932LeadByte), 4095u);
}

TEST(TextCut, StatusLinePadding)
{
    EXPECT_EQ(StatusLinePadding(0), 18);
    EXPECT_EQ(StatusLinePadding(12), 12);
    EXPECT_EQ(StatusLinePadding(13), 12);
    EXPECT_EQ(StatusLinePadding(35), 1);
    EXPECT_EQ(StatusLinePadding(36), 0);
    EXPECT_EQ(StatusLinePadding(63), 0);
}

struct SnapCase {
    const char *what;
    SnapRect moving;      // current rectangle of the moving window
    SnapRect proposed;    // where the drag would put it
    SnapRect expected;
};

TEST(Snap, ScreenEdgesWindowsAndCorners)
{
    const int W = 1920, H = 1099;
    SnapRect list[6];
    ScreenEdgeRects(W, H, list);
    list[4] = {500, 300, 700, 500};   // another window
    list[5] = {100, 100, 300, 200};   // the moving window itself
    const SnapCase cases[] = {
        {"left edge at 5 lands at 0", {100, 100, 300, 200}, {5, 400, 205, 500}, {0, 400, 200, 500}},
        {"left edge at 8 stays", {100, 100, 300, 200}, {8, 400, 208, 500}, {8, 400, 208, 500}},
        {"bottom edge onto the work area", {100, 100, 300, 200}, {900, 995, 1100, 1095}, {900, 999, 1100, 1099}},
        {"corner: both directions", {100, 100, 300, 200}, {-4, -6, 196, 94}, {0, 0, 200, 100}},
        {"onto the right of another window, tops aligned", {100, 100, 300, 200}, {697, 303, 897, 403}, {700, 300, 900, 400}},
        {"right of another window, apart: left edge only", {100, 100, 300, 200}, {705, 303, 905, 403}, {700, 303, 900, 403}},
        {"touching vertically still counts", {100, 100, 300, 200}, {705, 500, 905, 600}, {700, 500, 900, 600}},
        {"touching horizontally still counts: top onto its bottom", {100, 100, 300, 200}, {300, 505, 500, 605}, {300, 500, 500, 600}},
        {"away from everything", {100, 100, 300, 200}, {1000, 600, 1200, 700}, {1000, 600, 1200, 700}},
    };
    for (const auto &c : cases) {
        SnapRect p = c.proposed;
        SnapRectangle(list, 6, c.moving, &p);
        EXPECT_EQ(p.left, c.expected.left) << c.what;
        EXPECT_EQ(p.top, c.expected.top) << c.what;
        EXPECT_EQ(p.right, c.expected.right) << c.what;
        EXPECT_EQ(p.bottom, c.expected.bottom) << c.what;
    }
}

TEST(Snap, OwnRectangleNeverAttracts)
{
    SnapRect list[1] = {{100, 100, 300, 200}};
    SnapRect p = {303, 100, 503, 200};  // 3 pixels right of its own old place
    SnapRectangle(list, 1, list[0], &p);
    EXPECT_EQ(p.left, 303);
}

}  // namespace
