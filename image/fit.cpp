// Screen limits, screen fit and zoom steps of the image windows.
#include "image/fit.h"

#include <climits>
#include <cstdint>

namespace {

int64_t CeilDiv(int64_t numerator, int64_t denominator)  // denominator > 0
{
    if (numerator >= 0)
        return (numerator + denominator - 1) / denominator;
    return -((-numerator) / denominator);
}

int SaturateToInt(int64_t value)
{
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

// The zoom at which one side of size `size` at the requested zoom, limited to
// 1..maxView, is shown: floor(limited * 100 / size).  The limited view is
// kept as 100 times its value so that the division stays exact.
int64_t AxisZoom(int64_t size, int64_t zoom, int64_t maxView)
{
    int64_t view100 = size * zoom;          // view size times 100
    if (view100 > maxView * 100) view100 = maxView * 100;
    if (view100 < 100) view100 = 100;       // at least one pixel
    return view100 / size;
}

}  // namespace

ScreenLimits ScreenLimitsOf(int mode, const ScreenMetrics &m)
{
    ScreenLimits limits;
    if (mode == 1) {
        limits.minW = m.cxMin - 2 * m.cxFrame;
        limits.minH = m.cyMin - 2 * m.cxFrame - m.cyCaption;
        limits.maxW = m.cxScreen;
        limits.maxH = m.cyScreen - m.cyCaption;
    } else {
        limits.minW = 1;
        limits.minH = 1;
        limits.maxW = 2 * m.cxScreen;
        limits.maxH = 2 * m.cyScreen;
    }
    // A window needs at least one pixel of client area; this also keeps the
    // fitted zoom above 0, which the mouse conversions divide by.
    if (limits.minW < 1) limits.minW = 1;
    if (limits.minH < 1) limits.minH = 1;
    return limits;
}

int FitToScreen(int width, int height, int zoom, const ScreenLimits &limits, FitResult *out)
{
    const int64_t w = width < 1 ? 1 : width;
    const int64_t h = height < 1 ? 1 : height;

    int64_t a = AxisZoom(w, zoom, limits.maxW);
    const int64_t ay = AxisZoom(h, zoom, limits.maxH);
    if (ay < a) a = ay;
    int64_t viewW = a * w / 100;
    int64_t viewH = a * h / 100;

    if (viewW < limits.minW || viewH < limits.minH) {
        a = CeilDiv(int64_t(limits.minW) * 100, w);
        const int64_t byHeight = CeilDiv(int64_t(limits.minH) * 100, h);
        if (byHeight > a) a = byHeight;
        viewW = a * w / 100;
        viewH = a * h / 100;
        if (viewW > limits.maxW || viewH > limits.maxH) return 2;
    }
    out->zoom = static_cast<int>(a);
    out->viewW = static_cast<int>(viewW);
    out->viewH = static_cast<int>(viewH);
    return 0;
}

int ZoomStepIn(int zoom)
{
    return SaturateToInt((int64_t(zoom) * 10 + 4) / 9);
}

int ZoomStepOut(int zoom)
{
    return SaturateToInt((int64_t(zoom) * 9 + 5) / 10);
}
