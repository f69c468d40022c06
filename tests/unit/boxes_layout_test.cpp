// Layout arithmetic of the input box and the button box.
#include <gtest/gtest.h>

#include <climits>

#include "boxes/layout.h"

namespace {

// Pins the pixel arithmetic of two boxes with plain numbers, so no window has to be opened. The
// input box is a stack of rows, a label beside a field; the button box is a grid of equal buttons.
// For both, the tests go from item sizes to client size and rectangles, and back from a client
// size or a point to column widths, button sizes or an index. Counts and widths out of range are
// clamped, whereas a bad grid is refused.
TEST(InputBoxLayout, ItemCountIsClamped)
{
    const int cases[][2] = {{INT_MIN, 1}, {-1, 1}, {0, 1}, {1, 1}, {5, 5}, {30, 30}, {31, 30}, {45, 30}, {INT_MAX, 30}};
    for (const auto &c : cases) EXPECT_EQ(ClampInputBoxItems(c[0]), c[1]) << c[0];
}

TEST(InputBoxLayout, RowsAndColumns)
{
    // The width is 4 + 80 + 4 + 70 + 4 = 162. The height is 28 per row plus 2, so 5 rows give 142.
    EXPECT_EQ(InputBoxClientWidth(80, 70), 162);
    EXPECT_EQ(InputBoxClientHeight(5), 142);
    EXPECT_EQ(InputBoxClientHeight(30), 842);
    // Rows count from 0, so row 2 starts at 4 + 2 x 28 = 60. The field sits at that y and the
    // label 3 pixels lower.
    BoxRect label = InputBoxLabelRect(80, 2);
    EXPECT_EQ(label.x, 4);
    EXPECT_EQ(label.y, 4 + 56 + 3);
    EXPECT_EQ(label.width, 80);
    EXPECT_EQ(label.height, 24);
    BoxRect field = InputBoxFieldRect(80, 70, 2);
    EXPECT_EQ(field.x, 88);
    EXPECT_EQ(field.y, 60);
    EXPECT_EQ(field.width, 70);
    EXPECT_EQ(field.height, 24);
}

TEST(InputBoxLayout, SizingEdgeChoosesTheColumn)
{
    // One column keeps its width and the other takes what is left after 12 pixels of spacing: 200
    // - 12 - 70 = 118 for the label on a left edge, 200 - 12 - 80 = 108 for the field otherwise.
    struct Case { int edge, clientWidth, labelWidth, fieldWidth; };
    const Case cases[] = {
        {SIZING_EDGE_LEFT, 200, 118, 70},       // left edges move the label column
        {SIZING_EDGE_TOPLEFT, 150, 68, 70},
        {SIZING_EDGE_BOTTOMLEFT, 300, 218, 70},
        {2, 200, 80, 108},                      // WMSZ_RIGHT
        {5, 100, 80, 8},                        // WMSZ_TOPRIGHT
        {3, 162, 80, 70},                       // WMSZ_TOP: width unchanged, nothing moves
        {6, 162, 80, 70},                       // WMSZ_BOTTOM
        {0, 250, 80, 158},                      // before the first sizing
        {SIZING_EDGE_LEFT, 10, 1, 70},          // at least one pixel
        {2, 10, 80, 1},
        {SIZING_EDGE_LEFT, 0, 1, 70},
    };
    for (const Case &c : cases) {
        // The widths are read and written through the same pointers, so every case has to start
        // again from 80 and 70.
        int label = 80, field = 70;
        RelayoutInputBoxColumns(c.edge, c.clientWidth, &label, &field);
        EXPECT_EQ(label, c.labelWidth) << "edge " << c.edge << " width " << c.clientWidth;
        EXPECT_EQ(field, c.fieldWidth) << "edge " << c.edge << " width " << c.clientWidth;
    }
}

TEST(InputBoxLayout, ItemUnderPoint)
{
    EXPECT_EQ(InputBoxItemAt(0), 0);
    EXPECT_EQ(InputBoxItemAt(27), 0);
    EXPECT_EQ(InputBoxItemAt(28), 1);
    // 140 / 28 is 5, one past the last index of five rows. The function is not given the row
    // count, so the caller has to check the upper end.
    EXPECT_EQ(InputBoxItemAt(28 * 5), 5);       // the strip below five rows
    EXPECT_EQ(InputBoxItemAt(28 * 5 + 1), 5);
}

TEST(InputBoxLayout, ResizeWidthsAreBounded)
{
    EXPECT_EQ(ClampInputBoxColumnWidth(INT_MIN), 1);
    EXPECT_EQ(ClampInputBoxColumnWidth(0), 1);
    EXPECT_EQ(ClampInputBoxColumnWidth(120), 120);
    EXPECT_EQ(ClampInputBoxColumnWidth(INT_MAX), BOX_MAX_EXTENT);
    // The widest box still has a client width far inside int.
    EXPECT_LT(InputBoxClientWidth(BOX_MAX_EXTENT, BOX_MAX_EXTENT), 40000);
}

TEST(ButtonBoxLayout, GridRefusals)
{
    // The limit is 256 cells, but the product alone cannot decide: -16 x -16 is also 256, and in
    // 32 bits 65536 x 65536 wraps to 0 and INT_MAX x INT_MAX to 1.
    struct Case { int columns, rows, accepted; };
    const Case cases[] = {
        {16, 16, 1}, {1, 1, 1}, {2, 10, 1}, {256, 1, 1}, {1, 256, 1},
        {16, 17, 0}, {0, 5, 0}, {-1, 3, 0}, {5, 0, 0}, {3, -1, 0}, {-16, -16, 0},
        {257, 1, 0}, {65536, 65536, 0}, {INT_MAX, INT_MAX, 0}, {INT_MAX, 1, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ButtonGridAccepted(c.columns, c.rows), c.accepted) << c.columns << " x " << c.rows;
}

TEST(ButtonBoxLayout, TwoByTenGrid)
{
    // A button and its gap take 102 x 30 pixels, and one more margin of 4 is added: 4 + 2 x 102 =
    // 208 and 4 + 10 x 30 = 304.
    EXPECT_EQ(ButtonBoxClientWidth(2, 98), 208);
    EXPECT_EQ(ButtonBoxClientHeight(10, 26), 304);
    struct Case { int button, x, y; };
    // Buttons are numbered row by row. Button 19 of two columns is column 1, row 9, hence x = 4 +
    // 102 and y = 4 + 9 x 30 = 274.
    const Case cases[] = {{0, 4, 4}, {1, 106, 4}, {2, 4, 34}, {19, 106, 274}};
    for (const Case &c : cases) {
        BoxRect r = ButtonRect(2, 98, 26, c.button);
        EXPECT_EQ(r.x, c.x) << c.button;
        EXPECT_EQ(r.y, c.y) << c.button;
        EXPECT_EQ(r.width, 98);
        EXPECT_EQ(r.height, 26);
    }
}

TEST(ButtonBoxLayout, CellUnderPointIsClamped)
{
    // The cell is the point divided by the 102 x 30 pitch, then clamped. For 207,40 the column 2
    // becomes 1 and the row is 1, which gives button 1 x 2 + 1 = 3.
    struct Case { int x, y, button; };
    const Case cases[] = {
        {0, 0, 0}, {3, 3, 0},            // top-left margin
        {101, 10, 0},                    // right edge of button 0
        {102, 10, 1}, {105, 10, 1},      // the gap before button 1 is its cell
        {206, 10, 1}, {207, 40, 3},      // right margin: last column
        {5000, 40, 3},                   // beyond the client area
        {50, 302, 18}, {150, 303, 19},   // bottom margin: last row
        {-20, -20, 0},
        {150, 100000, 19},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ButtonCellAt(c.x, c.y, 2, 10, 98, 26), c.button) << c.x << "," << c.y;
    // Zero-width buttons still give a cell (the gap is never zero).
    EXPECT_EQ(ButtonCellAt(9, 0, 16, 1, 0, 26), 2);
    // With width 0 the pitch is the gap of 4, so x = 1000 gives column 250, clamped to the last
    // one, 15.
    EXPECT_EQ(ButtonCellAt(1000, 0, 16, 1, 0, 26), 15);
}

TEST(ButtonBoxLayout, RelayoutForClientSize)
{
    // The pixels left after margins and gaps, but at least 1, are shared out with integer
    // division. For two columns, 308 - 12 = 296 gives 148, while 13 - 12 = 1 gives 0.
    struct Case { int w, h, columns, rows, bw, bh; };
    const Case cases[] = {
        {208, 304, 2, 10, 98, 26},         // the natural size keeps the buttons
        {308, 404, 2, 10, 148, 36},
        {209, 305, 2, 10, 98, 26},         // remainders are dropped
        {13, 45, 2, 10, 0, 0},             // 4 x columns + 5 pixels: width 0
        {14, 0, 2, 1, 1, 1},
        {0, 0, 3, 3, 0, 0},
        {1283, 30, 256, 1, 0, 22},
        {1284, 30, 256, 1, 1, 22},
        {1540, 30, 256, 1, 2, 22},
    };
    for (const Case &c : cases) {
        // Starting at -1, which no case expects, shows up an output that was not written.
        int bw = -1, bh = -1;
        RelayoutButtonSize(c.w, c.h, c.columns, c.rows, &bw, &bh);
        EXPECT_EQ(bw, c.bw) << c.w << " x " << c.h;
        EXPECT_EQ(bh, c.bh) << c.w << " x " << c.h;
    }
}

TEST(ButtonBoxLayout, Keys)
{
    for (int k = 0; k < 10; k++) {
        EXPECT_EQ(DigitKeyButton('0' + k), k);
        EXPECT_EQ(DigitKeyButton(0x60 + k), k);   // VK_NUMPAD0..9
    }
    // The first four are the direct neighbours of the two digit ranges, where an off-by-one in a
    // bound would show.
    const int others[] = {'/', ':', 0x5F, 0x6A, 'A', 'S', 0, -1, 0x1B};
    for (int k : others) EXPECT_EQ(DigitKeyButton(k), -1) << k;
}

} // namespace
