// Screen limits, screen fit and zoom steps of the image windows.
#include <gtest/gtest.h>
#include <algorithm>
#include <climits>
#include <cstdint>
#include "image/fit.h"

namespace {

// Metrics as Wine reports them on a 1920 x 1080 display, and the same screen
// with a 23-pixel caption and a minimum window that gives a 128-pixel client.
const ScreenMetrics kWine = {116, 27, 4, 19, 1920, 1080};
const ScreenMetrics kTallCaption = {136, 27, 4, 23, 1920, 1080};

TEST(ImageScreenLimits, FittedModeUsesFrameAndCaption)
{
    ScreenLimits l = ScreenLimitsOf(1, kTallCaption);
    EXPECT_EQ(l.minW, 136 - 8);
    EXPECT_EQ(l.minH, 1);  // 27 - 8 - 23 is below one pixel
    EXPECT_EQ(l.maxW, 1920);
    EXPECT_EQ(l.maxH, 1057);

    l = ScreenLimitsOf(1, kWine);
    EXPECT_EQ(l.minW, 108);
    EXPECT_EQ(l.minH, 1);  // 27 - 8 - 19 is below one pixel
    EXPECT_EQ(l.maxH, 1061);

    const ScreenMetrics bigMin = {200, 100, 5, 20, 1280, 1024};
    l = ScreenLimitsOf(1, bigMin);
    EXPECT_EQ(l.minW, 190);
    EXPECT_EQ(l.minH, 70);
}

TEST(ImageScreenLimits, FreeModeIsOnePixelToTwiceTheScreen)
{
    for (int mode : {0, 2, -1}) {
        ScreenLimits l = ScreenLimitsOf(mode, kWine);
        EXPECT_EQ(l.minW, 1);
        EXPECT_EQ(l.minH, 1);
        EXPECT_EQ(l.maxW, 3840);
        EXPECT_EQ(l.maxH, 2160);
    }
}

struct FitCase {
    const char *what;
    int w, h, zoom;
    ScreenLimits limits;
    int result, fitZoom, viewW, viewH;
};

const ScreenLimits kScreen23 = {128, 1, 1920, 1057};
const ScreenLimits kFree = {1, 1, 3840, 2160};
const ScreenLimits kWineLimits = {108, 1, 1920, 1061};

const FitCase kFitCases[] = {
    {"large image shrinks to the largest percentage that fits", 4000, 3000, 100, kScreen23, 0, 35, 1400, 1050},
    {"small image grows to the minimum window", 10, 10, 100, kScreen23, 0, 1280, 128, 128},
    {"strip too wide at the minimum height", 4000, 10, 100, {100, 50, 1920, 1057}, 2, 0, 0, 0},
    {"request that fits is kept", 640, 480, 150, kScreen23, 0, 150, 960, 720},
    {"view sizes round down", 333, 77, 50, kScreen23, 0, 50, 166, 38},
    {"exact fit to the screen width", 3840, 100, 50, kScreen23, 0, 50, 1920, 50},
    {"one pixel over the screen width", 3842, 100, 50, kScreen23, 0, 49, 1882, 49},
    // w * z / 100 = 112.52: in floating point 112.52 * 100 / 29 truncates to 387.
    {"fitting request is not lost to rounding", 29, 40, 388, kWineLimits, 0, 388, 112, 155},
    {"zoom 0 gives the minimum window", 640, 480, 0, kScreen23, 0, 20, 128, 96},
    {"negative zoom gives the minimum window", 640, 480, -250, kScreen23, 0, 20, 128, 96},
    {"free limits allow twice the screen", 4000, 3000, 100, kFree, 0, 72, 2880, 2160},
    {"free limits enlarge only to one pixel", 1000, 1, 1, kFree, 0, 100, 1000, 1},
    {"free limits: a tiny zoom of a big image", 5000, 5000, 1, kFree, 0, 1, 50, 50},
    // Inputs whose products overflow 32 bits.
    {"zoom 99999999", 4000, 3000, 99999999, kScreen23, 0, 35, 1400, 1050},
    {"zoom INT_MAX", 640, 480, INT_MAX, kScreen23, 0, 220, 1408, 1056},
    {"zoom INT_MIN", 640, 480, INT_MIN, kScreen23, 0, 20, 128, 96},
    {"huge square image", INT_MAX, INT_MAX, 100, kScreen23, 2, 0, 0, 0},
    {"huge width", INT_MAX, 1, 100, kFree, 2, 0, 0, 0},
    {"big image at a huge zoom", 100000, 50000, 99999999, kFree, 0, 3, 3000, 1500},
    {"big image that even 1 % cannot show", 1000000, 1000000, 1000000, kScreen23, 2, 0, 0, 0},
};

TEST(ImageScreenFit, Cases)
{
    for (const FitCase &c : kFitCases) {
        SCOPED_TRACE(c.what);
        FitResult r = {-7, -7, -7};
        int result = FitToScreen(c.w, c.h, c.zoom, c.limits, &r);
        ASSERT_EQ(result, c.result);
        if (result != 0) {
            EXPECT_EQ(r.zoom, -7);  // untouched on failure
            continue;
        }
        EXPECT_EQ(r.zoom, c.fitZoom);
        EXPECT_EQ(r.viewW, c.viewW);
        EXPECT_EQ(r.viewH, c.viewH);
    }
}

TEST(ImageScreenFit, SizesBelowOneCountAsOne)
{
    FitResult a, b;
    ASSERT_EQ(FitToScreen(0, -5, 100, kFree, &a), 0);
    ASSERT_EQ(FitToScreen(1, 1, 100, kFree, &b), 0);
    EXPECT_EQ(a.zoom, b.zoom);
    EXPECT_EQ(a.viewW, 1);
    EXPECT_EQ(a.viewH, 1);
}

// Over a sweep of sizes and zooms: the view is zoom * size / 100, inside the
// limits; a request that fits is kept exactly; a request above the screen
// gives the largest zoom that fits; an enlarged zoom is the smallest that
// reaches the minimum.
TEST(ImageScreenFit, ResultIsTheBestZoomThatFits)
{
    const ScreenLimits lim = {108, 30, 1920, 1061};
    auto view = [](int64_t zoom, int64_t size) { return zoom * size / 100; };
    auto fits = [&](int64_t zoom, int w, int h) {
        return view(zoom, w) >= lim.minW && view(zoom, w) <= lim.maxW &&
               view(zoom, h) >= lim.minH && view(zoom, h) <= lim.maxH;
    };
    for (int w = 1; w < 5000; w += 37)
        for (int h = 1; h < 4000; h += 53)
            for (int z : {1, 7, 33, 50, 99, 100, 101, 150, 388, 1000, 5000}) {
                FitResult r;
                if (FitToScreen(w, h, z, lim, &r) != 0) {
                    // Failure only when no zoom fits: the smallest zoom that
                    // reaches both minimum sizes is already too wide or tall.
                    int64_t smallest = std::max((100LL * lim.minW + w - 1) / w, (100LL * lim.minH + h - 1) / h);
                    EXPECT_FALSE(fits(smallest, w, h)) << w << "x" << h << "@" << z;
                    continue;
                }
                ASSERT_EQ(r.viewW, view(r.zoom, w)) << w << "x" << h << "@" << z;
                ASSERT_EQ(r.viewH, view(r.zoom, h));
                ASSERT_TRUE(fits(r.zoom, w, h)) << w << "x" << h << "@" << z;
                if (fits(z, w, h)) {
                    ASSERT_EQ(r.zoom, z) << w << "x" << h << "@" << z;
                } else if (r.zoom < z) {
                    ASSERT_TRUE(int64_t(r.zoom + 1) * w > int64_t(lim.maxW) * 100 ||
                                int64_t(r.zoom + 1) * h > int64_t(lim.maxH) * 100)
                        << w << "x" << h << "@" << z;
                } else {
                    ASSERT_TRUE(view(r.zoom - 1, w) < lim.minW || view(r.zoom - 1, h) < lim.minH)
                        << w << "x" << h << "@" << z;
                }
            }
}

TEST(ImageZoomSteps, StepsFromOneHundred)
{
    const int in[] = {111, 123, 137, 152, 169};
    const int out[] = {90, 81, 73, 66, 59};
    int zin = 100, zout = 100;
    for (int i = 0; i < 5; ++i) {
        zin = ZoomStepIn(zin);
        zout = ZoomStepOut(zout);
        EXPECT_EQ(zin, in[i]);
        EXPECT_EQ(zout, out[i]);
    }
}

TEST(ImageZoomSteps, SmallAndExtremeValues)
{
    EXPECT_EQ(ZoomStepIn(1), 1);
    EXPECT_EQ(ZoomStepOut(1), 1);
    EXPECT_EQ(ZoomStepIn(0), 0);
    EXPECT_EQ(ZoomStepOut(0), 0);
    EXPECT_EQ(ZoomStepIn(INT_MAX), INT_MAX);
    EXPECT_EQ(ZoomStepOut(INT_MAX), 1932735282);
    EXPECT_EQ(ZoomStepOut(INT_MIN), -1932735282);
    EXPECT_EQ(ZoomStepIn(INT_MIN), INT_MIN);
}

// Repeated steps in stop growing the view at the screen size.
TEST(ImageZoomSteps, StepsInStopAtTheScreen)
{
    FitResult r;
    ASSERT_EQ(FitToScreen(800, 600, 100, kScreen23, &r), 0);
    int lastZoom = 0;
    for (int i = 0; i < 40; ++i) {
        ASSERT_EQ(FitToScreen(800, 600, ZoomStepIn(r.zoom), kScreen23, &r), 0);
        EXPECT_LE(r.viewW, kScreen23.maxW);
        EXPECT_LE(r.viewH, kScreen23.maxH);
        lastZoom = r.zoom;
    }
    EXPECT_EQ(lastZoom, 1057 * 100 / 600);
}

}  // namespace
