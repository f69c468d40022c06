// Drawing primitives: lines, boxes, circles and the flood fill, against the
// worked examples and against straightforward reference models.
#include <gtest/gtest.h>
#include <climits>
#include <queue>
#include <random>
#include "tests/unit/tools_image.h"

namespace {

using Points = std::vector<std::pair<long long, long long>>;

// The top byte is zero and the low byte is 0xEE, so the value differs from the zero background and
// from 0xFFFFFF, which a zero pixel becomes when inverted.
const unsigned kInk = 0x00C0FFEE;

// The line algorithm exactly as written, in 64 bits and without clipping.
Points ReferenceLine(long long x0, long long y0, long long x1, long long y1) {
    Points points;
    if (x0 == x1) {
        // Ordering the ends lets one upward loop cover both directions; a single point also lands
        // here and gives exactly one entry, because the loop includes both ends.
        if (y0 > y1) std::swap(y0, y1);
        for (long long y = y0; y <= y1; ++y) points.push_back({x0, y});
        return points;
    }
    if (y0 == y1) {
        if (x0 > x1) std::swap(x0, x1);
        for (long long x = x0; x <= x1; ++x) points.push_back({x, y0});
        return points;
    }
    // Sloped lines run from left to right whatever order the ends came in, so a line and its
    // reverse give the same pixels. Both coordinates are swapped together; only the sign of the y
    // step then depends on the slope.
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    long long dx = x1 - x0, dy = y1 > y0 ? y1 - y0 : y0 - y1, step = y1 > y0 ? 1 : -1;
    long long x = x0, y = y0;
    points.push_back({x, y});
    if (dx >= dy) {
        // The error term starts at half the longer distance, rounded up, and the shorter axis
        // moves when it falls to zero or below. For (0, 0) to (5, 2) it starts at 3, then reads 1,
        // -1 (y becomes 1, e 4), 2, 0 (y becomes 2, e 5) and 3.
        long long e = (dx + 1) / 2;
        while (x != x1) {
            e -= dy;
            ++x;
            if (e <= 0) {
                e += dx;
                y += step;
            }
            points.push_back({x, y});
        }
    } else {
        // This is the same scheme with the axes exchanged. The ends are already ordered by x, so x
        // can only grow here, while y goes up or down by step.
        long long e = (dy + 1) / 2;
        while (y != y1) {
            e -= dx;
            y += step;
            if (e <= 0) {
                e += dy;
                ++x;
            }
            points.push_back({x, y});
        }
    }
    return points;
}

// The same line in closed form, evaluated only where it can meet a w x h
// image: after k steps along the longer axis the shorter one has moved
// (k*m + D - (D + 1)/2) / D times.  Usable for any int end points.
PixelSet ClosedFormLine(long long x0, long long y0, long long x1, long long y1, int w, int h) {
    PixelSet set;
    if (x0 == x1) {
        if (x0 < 0 || x0 >= w) return set;
        // The range is cut to the image before the loop starts, so a column from INT_MIN to
        // INT_MAX costs at most h rounds.
        for (long long y = std::max(std::min(y0, y1), 0LL); y <= std::min(std::max(y0, y1), h - 1LL); ++y)
            set.insert({static_cast<int>(x0), static_cast<int>(y)});
        return set;
    }
    if (y0 == y1) {
        if (y0 < 0 || y0 >= h) return set;
        for (long long x = std::max(std::min(x0, x1), 0LL); x <= std::min(std::max(x0, x1), w - 1LL); ++x)
            set.insert({static_cast<int>(x), static_cast<int>(y0)});
        return set;
    }
    if (x0 > x1) {
        std::swap(x0, x1);
        std::swap(y0, y1);
    }
    // The two distances can each come close to 2^32, so the product k * dy may pass the signed
    // 64-bit range; 128 bits hold it for any int end points.
    __int128 dx = x1 - x0, dy = y1 > y0 ? y1 - y0 : y0 - y1;
    long long step = y1 > y0 ? 1 : -1;
    if (dx >= dy) {
        for (long long x = std::max(x0, 0LL); x <= std::min(x1, static_cast<long long>(w - 1)); ++x) {
            __int128 k = x - x0;
            // For dx = 5 and dy = 2, k = 1 gives (2 + 5 - 3) / 5 = 0, k = 2 gives 6 / 5 = 1 and k
            // = 4 gives 10 / 5 = 2, the same rows that the stepping version reaches.
            long long y = y0 + step * static_cast<long long>((k * dy + dx - (dx + 1) / 2) / dx);
            if (y >= 0 && y < h) set.insert({static_cast<int>(x), static_cast<int>(y)});
        }
    } else {
        // The walk starts at the image edge that the line enters by: the top for a falling y
        // order, row h - 1 when y decreases. Starting there instead of at y0 keeps the loop within
        // h rounds.
        long long yFirst = step > 0 ? std::max(y0, 0LL) : std::min(y0, static_cast<long long>(h - 1));
        for (long long y = yFirst; step > 0 ? (y <= std::min(y1, static_cast<long long>(h - 1)))
                                            : (y >= std::max(y1, 0LL));
             y += step) {
            // k counts steps from the original start y0, not from the clipped start, and must not
            // be negative, so the subtraction turns round with the direction.
            __int128 k = step > 0 ? y - y0 : y0 - y;
            long long x = x0 + static_cast<long long>((k * dx + dy - (dy + 1) / 2) / dy);
            if (x >= 0 && x < w) set.insert({static_cast<int>(x), static_cast<int>(y)});
        }
    }
    return set;
}

// The line is drawn both ways: the pixels must be the same set, but the pen must end at the second
// point as the caller gave it, even where the algorithm swaps the ends.
TEST(DrawLine, WorkedExampleBothDirections) {
    // With dx = 5 and dy = 2 the row changes on the second and the fourth step, which puts two
    // pixels on each of the three rows.
    const PixelSet expected = {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}};
    TestImage image(32, 9, 5);
    DrawLine(kInk, 0, 0, 5, 2);
    EXPECT_EQ(image.PixelsEqualTo(kInk), expected);
    EXPECT_EQ(image.PixelsEqualTo(0).size(), 45u - 6u);
    EXPECT_EQ(PenX, 5);
    EXPECT_EQ(PenY, 2);

    image.Fill(0);
    DrawLine(kInk, 5, 2, 0, 0);
    EXPECT_EQ(image.PixelsEqualTo(kInk), expected);
    EXPECT_EQ(PenX, 0);
    EXPECT_EQ(PenY, 0);
}

// Equal end points are the shortest line there is; one of the 30 pixels is written and the other
// 29 keep their zero.
TEST(DrawLine, SinglePointWritesOnePixel) {
    TestImage image(8, 6, 5);
    DrawLine(0x2A, 3, 3, 3, 3);
    EXPECT_EQ(image.PixelsEqualTo(0x2A), (PixelSet{{3, 3}}));
    EXPECT_EQ(image.PixelsEqualTo(0).size(), 29u);
}

// Both ends lie outside, the first at the left and the second beyond the right and lower edges.
// Clipping must keep the error term of the whole line, since restarting it at the border could
// shift the rows inside.
TEST(DrawLine, PartlyOutsideWritesInsidePixelsAndSetsPenToOutsideEnd) {
    TestImage image(32, 7, 5);
    DrawLine(kInk, -3, 1, 9, 6);
    EXPECT_EQ(image.PixelsEqualTo(kInk), InsideOnly(ReferenceLine(-3, 1, 9, 6), 7, 5));
    // Without this check the comparison above would also pass if both sets were empty.
    EXPECT_FALSE(image.PixelsEqualTo(kInk).empty());
    EXPECT_EQ(PenX, 9);
    EXPECT_EQ(PenY, 6);
}

// An 8-bit pixel keeps just the low byte, so colour 0x123456 has to be looked up as 0x56. The line
// also rises from left to right, which uses the negative y step.
TEST(DrawLine, OnEightBitImageWritesLowByte) {
    TestImage image(8, 9, 4);
    DrawLine(0x123456, 0, 3, 8, 0);
    EXPECT_EQ(image.PixelsEqualTo(0x56), InsideOnly(ReferenceLine(0, 3, 8, 0), 9, 4));
}

// Every pair of end points in and around a 9 x 6 image: DrawLine writes the
// reference's inside pixels; InvertLine inverts exactly those, each once.
TEST(DrawLine, AllNearbyLinesMatchReference) {
    // Ends up to three pixels beyond each side give 15 x 12 start points and as many end points,
    // 32400 lines in all, among them points, horizontals, verticals and lines that miss the image.
    const int w = 9, h = 6;
    TestImage image(32, w, h);
    for (int x0 = -3; x0 < w + 3; ++x0)
        for (int y0 = -3; y0 < h + 3; ++y0)
            for (int x1 = -3; x1 < w + 3; ++x1)
                for (int y1 = -3; y1 < h + 3; ++y1) {
                    const Points reference = ReferenceLine(x0, y0, x1, y1);
                    const PixelSet expected = InsideOnly(reference, w, h);
                    // This ties the closed form to the stepping version on lines short enough to
                    // walk. The test with extreme end points relies on the closed form alone, so
                    // this agreement is what justifies it there.
                    ASSERT_EQ(ClosedFormLine(x0, y0, x1, y1, w, h), expected);
                    image.Fill(0);
                    DrawLine(kInk, x0, y0, x1, y1);
                    ASSERT_EQ(image.PixelsEqualTo(kInk), expected)
                        << x0 << "," << y0 << " -> " << x1 << "," << y1;
                    ASSERT_EQ(PenX, x1);
                    ASSERT_EQ(PenY, y1);
                    image.Fill(0);
                    // On a zero image a pixel inverted once reads 0xFFFFFF, but one inverted twice
                    // is back at 0 and would be missing from the set; the comparison therefore
                    // also proves the single visit.
                    InvertLine(x0, y0, x1, y1);
                    ASSERT_EQ(image.PixelsEqualTo(0xFFFFFF), expected)
                        << "invert " << x0 << "," << y0 << " -> " << x1 << "," << y1;
                    ASSERT_EQ(PenX, x1);
                    ASSERT_EQ(PenY, y1);
                }
}

TEST(DrawLine, LongLinesThroughAndAroundTheImage) {
    // A steep line far longer than the image, crossing it in the middle.
    const int w = 13, h = 8;
    TestImage image(32, w, h);
    // The first four lines are far longer than the 13 x 8 image. The last two stay wholly to its
    // right (x from 20) and to its left (x up to -1), so their expected sets are empty.
    const int ends[][4] = {
        {-500, -1000, 520, 1017}, {-2000, 3, 2000, 5}, {6, -3000, 8, 3000},
        {-300, 900, 310, -880},   {20, 20, 30, -7},    {-40, -50, -1, 7},
    };
    for (const auto &e : ends) {
        image.Fill(0);
        DrawLine(kInk, e[0], e[1], e[2], e[3]);
        EXPECT_EQ(image.PixelsEqualTo(kInk),
                  InsideOnly(ReferenceLine(e[0], e[1], e[2], e[3]), w, h))
            << e[0] << "," << e[1] << " -> " << e[2] << "," << e[3];
    }
}

// End points anywhere in the int range: no overflow (UBSan would stop the
// test), no walk over billions of outside positions, the right pixels.
TEST(DrawLine, ExtremeEndPoints) {
    const int w = 11, h = 7;
    TestImage image(32, w, h);

    // Here dx is 2^32 - 1 and half of it, rounded up, is 2^31. At x = -1, k is 2^31 - 1 and the
    // quotient is still 0; at x = 0, k is 2^31 and it becomes 1, so all visible pixels are on row
    // 3.
    DrawLine(kInk, INT_MIN, 2, INT_MAX, 3);  // the y step falls exactly at x = 0
    PixelSet row3;
    for (int x = 0; x < w; ++x) row3.insert({x, 3});
    EXPECT_EQ(image.PixelsEqualTo(kInk), row3);
    EXPECT_EQ(PenX, INT_MAX);
    EXPECT_EQ(PenY, 3);

    image.Fill(0);
    // The column is given from the bottom up, and its length does not fit in an int; the visible
    // part must still be each of the 7 rows, inverted once.
    InvertLine(3, INT_MAX, 3, INT_MIN);
    PixelSet column3;
    for (int y = 0; y < h; ++y) column3.insert({3, y});
    EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF), column3);

    // The values mix the ends of the int range with points just inside and just outside the image,
    // so 10 x 10 x 10 x 5 = 5000 lines cover short, huge, steep and flat cases.
    const long long big[] = {INT_MIN, -1000000000, -77, -1, 0, 4, 10, 12, 1000000007, INT_MAX};
    for (long long x0 : big)
        for (long long y0 : big)
            for (long long x1 : big)
                for (long long y1 : {static_cast<long long>(INT_MIN), -3LL, 5LL, 2000000000LL,
                                     static_cast<long long>(INT_MAX)}) {
                    image.Fill(0);
                    DrawLine(kInk, static_cast<int>(x0), static_cast<int>(y0),
                             static_cast<int>(x1), static_cast<int>(y1));
                    ASSERT_EQ(image.PixelsEqualTo(kInk), ClosedFormLine(x0, y0, x1, y1, w, h))
                        << x0 << "," << y0 << " -> " << x1 << "," << y1;
                }
}

// The pen has to follow even when nothing can be drawn. The second line ends at (0, 4), so that is
// the position expected after both calls.
TEST(DrawLine, NoCurrentImageOnlyMovesThePen) {
    TestImage image(32, 5, 5);
    ZUL_CurrentImage = 256;
    DrawLine(kInk, 0, 0, 4, 4);
    InvertLine(4, 0, 0, 4);
    EXPECT_EQ(PenX, 0);
    EXPECT_EQ(PenY, 4);
    // The index is put back before the picture is read; all 25 pixels must still be zero.
    ZUL_CurrentImage = image.index();
    EXPECT_EQ(image.PixelsEqualTo(0).size(), 25u);
}

// Both corners are inclusive and must come in order, left before right and top before bottom. If
// they cross, the loops do not run and the set is empty, which Outline depends on.
PixelSet Rectangle(int xl, int yt, int xr, int yb, int w, int h) {
    PixelSet set;
    for (int y = std::max(yt, 0); y <= std::min(yb, h - 1); ++y)
        for (int x = std::max(xl, 0); x <= std::min(xr, w - 1); ++x) set.insert({x, y});
    return set;
}

PixelSet Outline(int xl, int yt, int xr, int yb, int w, int h) {
    PixelSet set = Rectangle(xl, yt, xr, yb, w, h);
    // The frame is the rectangle without the one shrunk by a pixel on each side. A box one or two
    // pixels wide has no such inner part and stays whole. Clipping applies to both parts, so a
    // side beyond the image is not redrawn along the image's edge.
    for (const auto &p : Rectangle(xl + 1, yt + 1, xr - 1, yb - 1, w, h)) set.erase(p);
    return set;
}

TEST(DrawBox, OutlineInDrawingColourWithCornersInAnyOrder) {
    TestImage image(32, 10, 8);
    DrawingColor = static_cast<int>(kInk);
    // The same box is named by each of its four possible first corners; the pixels must not
    // change, while the pen follows the first corner.
    const int corners[][4] = {{2, 1, 7, 5}, {7, 5, 2, 1}, {2, 5, 7, 1}, {7, 1, 2, 5}};
    for (const auto &c : corners) {
        image.Fill(0);
        DrawBox(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(image.PixelsEqualTo(kInk), Outline(2, 1, 7, 5, 10, 8));
        EXPECT_EQ(PenX, c[0]);  // the last side ends at the first corner
        EXPECT_EQ(PenY, c[1]);
    }
}

// Unlike the outline, a filled box leaves the pen at a place that does not depend on the corner
// order: the interior of (1, 1) to (5, 4) ends at (4, 3).
TEST(FillBox, FillsTheRectangleWithCornersInAnyOrder) {
    TestImage image(32, 10, 8);
    DrawingColor = static_cast<int>(kInk);
    const int corners[][4] = {{1, 1, 5, 4}, {5, 4, 1, 1}, {1, 4, 5, 1}, {5, 1, 1, 4}};
    for (const auto &c : corners) {
        image.Fill(0);
        FillBox(c[0], c[1], c[2], c[3]);
        EXPECT_EQ(image.PixelsEqualTo(kInk), Rectangle(1, 1, 5, 4, 10, 8));
        EXPECT_EQ(PenX, 4);  // end of the last interior row
        EXPECT_EQ(PenY, 3);
    }
}

// Columns 0 and 1 are both sides of the outline, so no interior column remains and the outline
// alone must cover the box.
TEST(FillBox, NarrowBoxIsOutlineOnly) {
    TestImage image(32, 10, 8);
    DrawingColor = static_cast<int>(kInk);
    FillBox(0, 0, 1, 5);
    EXPECT_EQ(image.PixelsEqualTo(kInk), Rectangle(0, 0, 1, 5, 10, 8));
    // No interior row was drawn: the pen is where the outline's last side ended.
    EXPECT_EQ(PenX, 0);
    EXPECT_EQ(PenY, 0);
}

TEST(FillBox, ClipsAtTheBordersAndCopesWithExtremeCorners) {
    TestImage image(8, 10, 8);
    DrawingColor = 0x77;
    // Of columns -4 to 3 and rows 6 to 30, the image shows columns 0 to 3 of rows 6 and 7, eight
    // pixels.
    FillBox(-4, 6, 3, 30);
    EXPECT_EQ(image.PixelsEqualTo(0x77), Rectangle(-4, 6, 3, 30, 10, 8));
    image.Fill(0);
    // The box is larger than an int can measure, so its width and height must not be computed in
    // int. The pen shows the unclipped interior corner, one short of INT_MAX on each axis.
    FillBox(INT_MIN, INT_MIN, INT_MAX, INT_MAX);
    EXPECT_EQ(image.PixelsEqualTo(0x77).size(), 80u);
    EXPECT_EQ(PenX, INT_MAX - 1);
    EXPECT_EQ(PenY, INT_MAX - 1);
}

// The image starts at zero, so a pixel that was inverted twice would read 0 again and be missing
// from the expected rectangle.
TEST(InvertBox, InvertsEachPixelOfTheRectangleOnce) {
    TestImage image(32, 10, 8);
    InvertBox(8, 6, 3, 2);
    EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF), Rectangle(3, 2, 8, 6, 10, 8));
    EXPECT_EQ(PenX, 8);
    EXPECT_EQ(PenY, 6);
    image.Fill(0);
    InvertBox(INT_MIN, -3, INT_MAX, INT_MAX);
    EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF).size(), 80u);
}

// Corners belong to two sides of the frame, and a careless drawing would invert them twice and so
// lose them. The cases include reversed corners, a frame of zero height, one with two rows, one on
// the image border and a single point.
TEST(InvertFrame, InvertsEachFramePixelOnce) {
    TestImage image(32, 10, 12);
    struct Case {
        int x0, y0, x1, y1;
    };
    const Case cases[] = {{2, 3, 6, 7}, {6, 7, 2, 3}, {1, 4, 8, 4}, {1, 4, 8, 5}, {0, 0, 9, 11}, {5, 5, 5, 5}};
    for (const Case &c : cases) {
        image.Fill(0);
        InvertFrame(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF),
                  Outline(std::min(c.x0, c.x1), std::min(c.y0, c.y1), std::max(c.x0, c.x1),
                          std::max(c.y0, c.y1), 10, 12))
            << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    }
}

// The left and right sides fall on the same column, so the pixels between the ends are inverted
// twice and return to zero. Two of the 120 pixels remain changed; a frame of zero height, by
// contrast, keeps its whole row.
TEST(InvertFrame, ZeroWidthFrameShowsOnlyItsEnds) {
    TestImage image(32, 10, 12);
    InvertFrame(4, 0, 4, 9);
    EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF), (PixelSet{{4, 0}, {4, 9}}));
    EXPECT_EQ(image.PixelsEqualTo(0).size(), 118u);
}

// The outline points of the circle algorithm for radius r around the origin,
// from the (i, a) steps and their mirror images.
PixelSet CircleFromSteps(const std::vector<std::pair<int, int>> &steps, int cx, int cy) {
    PixelSet set;
    for (const auto &s : steps) {
        int i = s.first, a = s.second;
        // One step stands for up to eight points. On an axis (i = 0) or on the diagonal (i = a)
        // some of them coincide, and the set keeps these once.
        const int mirrors[][2] = {{i, a}, {-i, a}, {i, -a}, {-i, -a}, {a, i}, {-a, i}, {a, -i}, {-a, -i}};
        for (const auto &m : mirrors) set.insert({cx + m[0], cy + m[1]});
    }
    return set;
}

// The steps cover one eighth of the circle, from the axis to the diagonal point (7, 7), and the
// mirror images give the rest. Centre (11, 12) keeps the circle inside the image, its lowest row
// being the last one, 22.
TEST(DrawCircle, RadiusTenFollowsTheWorkedSteps) {
    TestImage image(32, 25, 23);
    DrawCircle(kInk, 11, 12, 10);
    const std::vector<std::pair<int, int>> steps = {{0, 10}, {1, 10}, {2, 10}, {3, 10},
                                                    {4, 9},  {5, 9},  {6, 8},  {7, 7}};
    EXPECT_EQ(image.PixelsEqualTo(kInk), CircleFromSteps(steps, 11, 12));
}

// Radius 1 has just the step (0, 1), which gives the four neighbours of the centre and no diagonal
// ones; radius 0 shrinks to the centre itself.
TEST(DrawCircle, SmallRadii) {
    TestImage image(32, 9, 7);
    DrawCircle(kInk, 4, 3, 1);
    EXPECT_EQ(image.PixelsEqualTo(kInk), (PixelSet{{4, 2}, {4, 4}, {3, 3}, {5, 3}}));
    EXPECT_EQ(PenX, 3);  // last point of the last step, (cx - a, cy - i)
    EXPECT_EQ(PenY, 3);
    image.Fill(0);
    DrawCircle(kInk, 2, 5, 0);
    EXPECT_EQ(image.PixelsEqualTo(kInk), (PixelSet{{2, 5}}));
}

TEST(DrawCircle, ClipsAtTheBorders) {
    TestImage image(8, 12, 9);
    DrawCircle(0x1234AB, 1, 8, 6);
    TestImage reference(8, 40, 40, 20);  // same circle, wholly inside a larger image
    // The centre (1, 8) is moved by 20 on both axes, so the circle covers columns 15 to 27 and
    // rows 22 to 34 and nothing of it is cut off. Moving its points back and keeping those in 12 x
    // 9 gives the expected clipping.
    DrawCircle(0xAB, 21, 28, 6);
    PixelSet expected;
    for (const auto &p : reference.PixelsEqualTo(0xAB))
        if (p.first - 20 >= 0 && p.first - 20 < 12 && p.second - 20 >= 0 && p.second - 20 < 9)
            expected.insert({p.first - 20, p.second - 20});
    // Drawing went to the reference image since it was created, so the first image is made current
    // again before it is read.
    ZUL_CurrentImage = image.index();
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(image.PixelsEqualTo(0xAB), expected);
}

// Adding the radius to these centres leaves the int range. A sum that wrapped round could bring
// points back into the image, so all 36 pixels have to stay zero.
TEST(DrawCircle, CentreNearTheEndOfTheIntRange) {
    TestImage image(32, 6, 6);
    DrawCircle(kInk, INT_MAX - 2, INT_MIN + 1, 5);
    FillCircle(INT_MIN + 2, INT_MAX - 1, 7);
    InvertDisc(INT_MAX, INT_MAX, 3);
    EXPECT_EQ(image.PixelsEqualTo(0).size(), 36u);
}

// The filled form adds the centre to the four outline points but no corners, and the inverting
// form must touch each of the five pixels an odd number of times.
TEST(FillCircle, RadiusOneIsAPlusSign) {
    const PixelSet plus = {{4, 3}, {3, 3}, {5, 3}, {4, 2}, {4, 4}};
    TestImage image(32, 9, 7);
    DrawingColor = static_cast<int>(kInk);
    FillCircle(4, 3, 1);
    EXPECT_EQ(image.PixelsEqualTo(kInk), plus);
    image.Fill(0);
    InvertDisc(4, 3, 1);
    EXPECT_EQ(image.PixelsEqualTo(0xFFFFFF), plus);
}

TEST(FillCircle, RadiusFourRowWidths) {
    // Steps (i, a): (0, 4), (1, 4) where a drops to 3, (2, 3) with a kept, so
    // the closing spans on rows cy +- 3 run from cx - 2 to cx + 2.
    TestImage image(32, 13, 11);
    DrawingColor = static_cast<int>(kInk);
    FillCircle(6, 5, 4);
    PixelSet expected;
    // The centre row is 5. The step (1, 4) makes rows 1 and 9 reach one pixel to each side, and
    // (2, 3) makes rows 3 and 7 reach three.
    const int halfWidth[] = {1, 2, 3, 4, 4, 4, 3, 2, 1};  // rows 1..9
    for (int row = 0; row < 9; ++row)
        for (int x = 6 - halfWidth[row]; x <= 6 + halfWidth[row]; ++x) expected.insert({x, row + 1});
    EXPECT_EQ(image.PixelsEqualTo(kInk), expected);
}

// A filled circle is, row by row, the span between the leftmost and the
// rightmost point of its outline; InvertDisc inverts the same pixels, each
// exactly once, and InvertCircle exactly the outline's pixels, each once.
TEST(FillCircle, RowsSpanTheOutlineAndInversionTouchesEachPixelOnce) {
    // With this centre the largest radius, 43, covers columns 2 to 88 and rows 1 to 87, so no
    // circle is clipped and each hull row has both its outline ends.
    const int cx = 45, cy = 44, w = 91, h = 89;
    TestImage image(32, w, h);
    DrawingColor = static_cast<int>(kInk);
    for (int r = 1; r <= 43; ++r) {
        image.Fill(0);
        DrawCircle(kInk, cx, cy, r);
        const PixelSet outline = image.PixelsEqualTo(kInk);
        PixelSet hull;
        for (int y = 0; y < h; ++y) {
            // A row that the outline does not touch keeps left above right, so the loop that fills
            // the hull adds nothing for it.
            int left = INT_MAX, right = INT_MIN;
            for (int x = 0; x < w; ++x)
                if (outline.count({x, y})) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            for (int x = left; x <= right; ++x) hull.insert({x, y});
        }

        image.Fill(0);
        FillCircle(cx, cy, r);
        const PixelSet disc = image.PixelsEqualTo(kInk);
        ASSERT_EQ(disc, hull) << "r " << r;

        image.Fill(0);
        InvertDisc(cx, cy, r);
        ASSERT_EQ(image.PixelsEqualTo(0xFFFFFF), disc) << "r " << r;
        image.Fill(0);
        InvertCircle(cx, cy, r);
        ASSERT_EQ(image.PixelsEqualTo(0xFFFFFF), outline) << "r " << r;
    }
}

// The drawn disc shows its one point, but the inverted forms leave no trace, which is why the
// other inversion tests keep to radii of at least 1.
TEST(FillCircle, RadiusZero) {
    TestImage image(32, 5, 5);
    DrawingColor = static_cast<int>(kInk);
    FillCircle(2, 2, 0);
    EXPECT_EQ(image.PixelsEqualTo(kInk), (PixelSet{{2, 2}}));
    // The inverting forms visit the single point an even number of times.
    image.Fill(0);
    InvertCircle(2, 2, 0);
    InvertDisc(1, 1, 0);
    EXPECT_EQ(image.PixelsEqualTo(0).size(), 25u);
}

// Random shapes, many of them crossing the borders, on both depths: each
// inverting form applied twice restores the image, and applied once changes
// exactly the pixels its colour counterpart draws.
TEST(InvertingShapes, UndoThemselvesAndMatchTheirDrawnForms) {
    // The fixed seed makes each run produce the same shapes, so a failing trial can be repeated.
    std::mt19937 random(20090430);
    const int w = 23, h = 17;
    std::uniform_int_distribution<int> xs(-12, w + 12), ys(-12, h + 12), radii(0, 26);
    for (int bits : {32, 8}) {
        TestImage image(bits, w, h);
        // On 8 bits the ink is the low byte of kInk, so that looking up the colour compares it
        // with what a pixel can actually hold.
        const unsigned ink = bits == 32 ? kInk : 0xEE;
        DrawingColor = static_cast<int>(ink);
        for (int trial = 0; trial < 3000; ++trial) {
            int shape = trial % 5;
            // All five values are drawn for every shape, used or not, so the random sequence does
            // not depend on which shape a trial takes.
            int x0 = xs(random), y0 = ys(random), x1 = xs(random), y1 = ys(random), r = radii(random);
            if (shape >= 3 && r == 0) r = 1;  // radius 0 inverts its point an even number of times
            image.Fill(0);
            switch (shape) {
                case 0: DrawLine(static_cast<int>(ink), x0, y0, x1, y1); break;
                case 1: FillBox(x0, y0, x1, y1); break;
                case 2: DrawBox(x0, y0, x1, y1); break;
                case 3: DrawCircle(static_cast<int>(ink), x0, y0, r); break;
                case 4: FillCircle(x0, y0, r); break;
            }
            PixelSet drawn = image.PixelsEqualTo(ink);
            // With a height difference of 0 or 1 there are no pixels between the ends and nothing
            // cancels, so the drawn set can stay as it is.
            if (shape == 2 && x0 == x1 && std::abs(y1 - y0) > 1) {
                // A zero-width frame inverts its column twice: only the ends remain.
                PixelSet ends;
                // An end that lies outside the image is not in the drawn set, so it is not
                // expected to change either.
                for (const auto &p : drawn)
                    if (p.second == std::min(y0, y1) || p.second == std::max(y0, y1)) ends.insert(p);
                drawn = ends;
            }
            image.FillDistinct();
            const auto before = image.Snapshot();
            auto invert = [&] {
                switch (shape) {
                    case 0: InvertLine(x0, y0, x1, y1); break;
                    case 1: InvertBox(x0, y0, x1, y1); break;
                    case 2: InvertFrame(x0, y0, x1, y1); break;
                    case 3: InvertCircle(x0, y0, r); break;
                    case 4: InvertDisc(x0, y0, r); break;
                }
            };
            invert();
            ASSERT_EQ(image.ChangedSince(before), drawn)
                << "bits " << bits << " shape " << shape << " " << x0 << "," << y0 << " " << x1
                << "," << y1 << " r " << r;
            for (const auto &p : drawn) {
                // This rebuilds the pattern that the image held before the inversion. In the
                // 23-pixel-wide image, (2, 1) has number 25 and value 25 * 7 + 1 = 0xB0:
                // 0x00A000B0 on 32 bits, which inverts to 0x005FFF4F, and 0xB0 on 8 bits, which
                // inverts to 0x4F. The top byte is left alone.
                unsigned original = bits == 32 ? 0x00A00000u + (p.second * w + p.first) * 7u + 1u
                                               : ((p.second * w + p.first) * 7u + 1u) & 0xFF;
                ASSERT_EQ(image.At(p.first, p.second), original ^ (bits == 32 ? 0xFFFFFFu : 0xFFu));
            }
            invert();
            ASSERT_EQ(image.Snapshot(), before)
                << "bits " << bits << " shape " << shape << " " << x0 << "," << y0 << " " << x1
                << "," << y1 << " r " << r;
        }
    }
}

// 4-connected component of (x, y) by breadth-first search over the image.
PixelSet ReferenceFill(const TestImage &image, int x, int y) {
    PixelSet area;
    // The start must lie inside the image. Its value defines the area, so this has to run before
    // the fill changes the picture.
    const unsigned target = image.At(x, y);
    std::queue<std::pair<int, int>> queue;
    queue.push({x, y});
    area.insert({x, y});
    while (!queue.empty()) {
        auto p = queue.front();
        queue.pop();
        const int step[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto &s : step) {
            int nx = p.first + s[0], ny = p.second + s[1];
            if (nx < 0 || ny < 0 || nx >= image.width() || ny >= image.height()) continue;
            if (image.At(nx, ny) != target || area.count({nx, ny})) continue;
            // A pixel is marked when it is queued, not when it is taken out, so it enters the
            // queue once even if several neighbours reach it.
            area.insert({nx, ny});
            queue.push({nx, ny});
        }
    }
    return area;
}

TEST(FloodFill, MatchesFourConnectedReferenceOnRandomImages) {
    std::mt19937 random(7);
    for (int bits : {32, 8}) {
        for (int trial = 0; trial < 60; ++trial) {
            const int w = 31 + trial % 7, h = 19 + trial % 5;
            TestImage image(bits, w, h);
            // The share of walls runs from 0.25 to 0.54, which gives wide open areas as well as
            // small broken ones. The start may fall on a wall; then the connected wall pixels are
            // the area to fill.
            std::bernoulli_distribution wall(0.25 + 0.01 * (trial % 30));
            for (int y = 0; y < h; ++y)
                for (int x = 0; x < w; ++x) image.Set(x, y, wall(random) ? 3u : 9u);
            const int x = static_cast<int>(random() % w), y = static_cast<int>(random() % h);
            const PixelSet expected = ReferenceFill(image, x, y);
            const auto before = image.Snapshot();
            // 0x40 is neither of the two values in the image, so the pixels that hold it
            // afterwards are exactly the filled ones.
            DrawingColor = 0x40;
            FloodFill(x, y);
            ASSERT_EQ(image.PixelsEqualTo(0x40), expected) << "bits " << bits << " trial " << trial;
            PixelSet changed = image.ChangedSince(before);
            ASSERT_EQ(changed, expected);
        }
    }
}

TEST(FloodFill, StopsAtAClosedOutlineWithDiagonalSteps) {
    // A diamond of slanted lines: its outline pixels touch only at corners, a
    // gap an 8-connected fill would leak through.
    TestImage image(32, 21, 19);
    const unsigned outline = 0x0000FF;
    DrawLine(outline, 10, 1, 18, 9);
    DrawLine(outline, 18, 9, 10, 17);
    DrawLine(outline, 10, 17, 2, 9);
    DrawLine(outline, 2, 9, 10, 1);
    const auto before = image.Snapshot();
    DrawingColor = 0xFF0000;
    FloodFill(10, 9);
    PixelSet inside;
    for (int y = 2; y <= 16; ++y) {
        // On row y the outline is at 10 - half and 10 + half. On row 9 half is 8 and the inside
        // runs from 3 to 17; on row 2 half is 1 and only x = 10 is inside.
        int half = 8 - std::abs(y - 9);
        for (int x = 10 - half + 1; x <= 10 + half - 1; ++x) inside.insert({x, y});
    }
    EXPECT_EQ(image.ChangedSince(before), inside);
    EXPECT_EQ(image.PixelsEqualTo(0xFF0000), inside);
    // Four sides of 9 pixels share their 4 corners, which leaves 36 - 4 = 32, all of them
    // untouched by the fill.
    EXPECT_EQ(image.PixelsEqualTo(outline).size(), 32u);
}

// The start (2, 2) holds 100, as do its diagonal neighbours, while the four direct neighbours hold
// 200; only the start may change.
TEST(FloodFill, DiagonalOnlyNeighboursStayApart) {
    // A chequerboard: every square is its own 4-connected area.
    TestImage image(8, 6, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 6; ++x) image.Set(x, y, (x + y) % 2 ? 200u : 100u);
    DrawingColor = 1;
    FloodFill(2, 2);
    EXPECT_EQ(image.PixelsEqualTo(1), (PixelSet{{2, 2}}));
}

// If the new colour equals the old one, filled pixels cannot be told from unfilled ones, so a fill
// that tracks its progress by colour would have no end here.
TEST(FloodFill, AreaAlreadyInDrawingColourIsLeftAlone) {
    TestImage image(32, 8, 6);
    image.Fill(0x00ABCDEF);
    DrawingColor = 0x00ABCDEF;
    const auto before = image.Snapshot();
    FloodFill(3, 3);
    EXPECT_EQ(image.Snapshot(), before);
}

// The comparison has to use the stored byte: 0x123456 and 0x56 differ as numbers, but the area
// already looks as it would after the fill.
TEST(FloodFill, EightBitAreaEqualToLowByteEndsAtOnce) {
    TestImage image(8, 8, 6);
    image.Fill(0x56);
    DrawingColor = 0x123456;  // stored as 0x56
    const auto before = image.Snapshot();
    FloodFill(2, 4);
    EXPECT_EQ(image.Snapshot(), before);

    // Now the area differs from the stored byte, so the same drawing colour must fill all 8 x 6 =
    // 48 pixels.
    image.Fill(0x34);
    FloodFill(2, 4);
    EXPECT_EQ(image.PixelsEqualTo(0x56).size(), 48u);
}

// If the top byte were ignored, the area would seem to have the drawing colour already and would
// stay unfilled.
TEST(FloodFill, ThirtyTwoBitComparesWholeWords) {
    TestImage image(32, 8, 6);
    image.Fill(0x00123456);
    DrawingColor = static_cast<int>(0xFF123456u);  // differs in the top byte only
    FloodFill(0, 0);
    EXPECT_EQ(image.PixelsEqualTo(0xFF123456u).size(), 48u);
}

// A 0xFFFFFFFF area reads like ProbePixel's outside value; the fill must still
// stop at the image's edges.
TEST(FloodFill, AllOnesAreaStaysInsideTheImage) {
    TestImage image(32, 8, 6);
    image.Fill(0xFFFFFFFFu);
    // The two zero pixels form a short wall in column 4. The fill from the lower right corner must
    // go round below it to reach the left part, giving 48 - 2 = 46 pixels.
    image.Set(4, 0, 0);
    image.Set(4, 1, 0);
    DrawingColor = 0x00FF00;
    FloodFill(7, 5);
    EXPECT_EQ(image.PixelsEqualTo(0x00FF00).size(), 46u);
    EXPECT_EQ(image.PixelsEqualTo(0).size(), 2u);
}

TEST(FloodFill, StartOutsideOrWithoutImageDoesNothing) {
    TestImage image(32, 8, 6);
    const auto before = image.Snapshot();
    DrawingColor = 0x00FF00;
    // The first four points are one step beyond the left, upper, right and lower side; the last is
    // far outside on both axes.
    for (const auto &p : {std::pair<int, int>{-1, 0}, {0, -1}, {8, 0}, {0, 6}, {INT_MIN, INT_MAX}})
        FloodFill(p.first, p.second);
    ZUL_CurrentImage = 300;
    FloodFill(1, 1);
    ZUL_CurrentImage = image.index();
    EXPECT_EQ(image.Snapshot(), before);
}

// A comb: row 0 joins single-pixel teeth at every even x, walls between
// them.  The run along row 0 needs one seed per tooth; past the 4000th the
// seeds are dropped and those teeth stay unfilled, and the fill still ends.
TEST(FloodFill, SeedLimitLeavesPartOfAStripeAreaUnfilled) {
    for (int teeth : {4000, 4001, 4500}) {
        // Teeth stand at x = 0, 2, 4 and so on, so 4000 of them need 7999 columns, and both the
        // first and the last column are teeth.
        const int w = 2 * teeth - 1, h = 4;
        TestImage image(32, w, h);
        for (int y = 1; y < h; ++y)
            for (int x = 1; x < w; x += 2) image.Set(x, y, 0x777777);
        DrawingColor = 0x00FF00;
        FloodFill(w / 2, 0);
        for (int x = 0; x < w; ++x) ASSERT_EQ(image.At(x, 0), 0x00FF00u) << x;
        for (int tooth = 0; tooth < teeth; ++tooth) {
            // The fill starts in the middle of row 0, yet the unfilled teeth are the rightmost, so
            // seeds are taken from left to right. With a limit of 4000, 4001 teeth leave just the
            // last one empty and 4500 leave 500.
            const unsigned expected = tooth < FLOOD_FILL_SEEDS ? 0x00FF00u : 0u;
            for (int y = 1; y < h; ++y)
                ASSERT_EQ(image.At(2 * tooth, y), expected) << "teeth " << teeth << " tooth " << tooth;
        }
    }
}

}  // namespace
