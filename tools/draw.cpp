// Drawing primitives: lines, boxes, circles and the flood fill.
//
// Every pixel goes through the bounds-tested pixel operations, so shapes clip
// silently.  The inverting forms touch each pixel once, so drawing the same
// shape twice restores the image (the rubber bands rely on it).
//
// Coordinates may be any int.  Sums that can leave the int range (line and
// circle error terms, box extents, circle points) are formed in 64 bits.
// Lines and the row loops of boxes start and stop at the image's edges,
// which writes exactly the pixels the full loop would and keeps far-off end
// points from running billions of empty steps; circles walk all their steps.
#include <climits>

#include "tools/tools.h"

namespace {

// A pixel of a line or span: written in a colour, or inverted.
inline void LinePixel(int invert, int color, int x, int y) {
    if (invert)
        InvertPixelUntracked(x, y);
    else
        PutPixelUntracked(x, y, color);
}

// A circle point or span end as an int.  Beyond the int range (radii near
// 2^31 only) it is pinned to the range's end, which is outside every image.
inline int ClampCoordinate(long long v) {
    if (v < INT_MIN) return INT_MIN;
    if (v > INT_MAX) return INT_MAX;
    return static_cast<int>(v);
}

// Intersection of rows (or columns) from..to with 0..size-1; 0 when empty.
int ClipRange(long long from, long long to, int size, int *first, int *last) {
    if (from < 0) from = 0;
    if (to > size - 1) to = size - 1;
    if (from > to) return 0;
    *first = static_cast<int>(from);
    *last = static_cast<int>(to);
    return 1;
}

void StraightLine(int invert, int color, int x0, int y0, int x1, int y1, int w, int h) {
    int first, last;
    if (x0 == x1) {
        if (static_cast<unsigned>(x0) >= static_cast<unsigned>(w)) return;
        long long top = y0 < y1 ? y0 : y1, bottom = y0 < y1 ? y1 : y0;
        if (!ClipRange(top, bottom, h, &first, &last)) return;
        for (int y = first; y <= last; ++y) LinePixel(invert, color, x0, y);
    } else {
        if (static_cast<unsigned>(y0) >= static_cast<unsigned>(h)) return;
        long long left = x0 < x1 ? x0 : x1, right = x0 < x1 ? x1 : x0;
        if (!ClipRange(left, right, w, &first, &last)) return;
        for (int x = first; x <= last; ++x) LinePixel(invert, color, x, y0);
    }
}

// A slanted line walked along its major axis, the one with the larger extent
// D; the minor axis (extent m <= D) moves one step whenever the error term
// runs out.  With swap 0 the major axis is x, with 1 it is y.  Both cases of
// the line algorithm are this walk: the error starts at (D + 1) / 2, each
// step subtracts m, and an exhausted error adds D and moves the minor axis.
//
// After k steps the minor axis has moved n = (k*m + D - e0) / D times and the
// error is D - (k*m + D - e0) % D (it always stays in 1..D).  That lets the
// walk start at the first step that can be inside the image and stop at the
// first that has left it for good, writing the same pixels as the full walk.
// The products stay below 2^64 because D and m are below 2^32.
struct LineWalk {
    int swap;
    int major0, majorStep, majorSize;
    int minor0, minorStep, minorSize;
    unsigned long long extent;  // D
    unsigned long long minorExtent;  // m
};

// Steps from the start until a coordinate moving by step from start is
// inside 0..size-1; 0 when it starts inside, negative when it starts beyond
// the far side (it never enters).
long long StepsToEnter(int start, int step, int size) {
    if (start >= 0 && start < size) return 0;
    if (step > 0) return start < 0 ? -static_cast<long long>(start) : -1;
    return start >= size ? static_cast<long long>(start) - (size - 1) : -1;
}

void WalkLine(int invert, int color, const LineWalk &walk) {
    const unsigned long long D = walk.extent, m = walk.minorExtent;
    const unsigned long long e0 = (D + 1) / 2;
    long long majorIn = StepsToEnter(walk.major0, walk.majorStep, walk.majorSize);
    long long minorIn = StepsToEnter(walk.minor0, walk.minorStep, walk.minorSize);
    if (majorIn < 0 || minorIn < 0) return;
    unsigned long long k = static_cast<unsigned long long>(majorIn);
    if (minorIn > 0) {
        unsigned long long need = static_cast<unsigned long long>(minorIn);
        if (need > m) return;
        // First k with n >= need: k*m >= (need - 1)*D + e0.
        unsigned long long kMinor = ((need - 1) * D + e0 + m - 1) / m;
        if (kMinor > k) k = kMinor;
    }
    // Last step at which the major axis is still inside.
    unsigned long long kEnd = walk.majorStep > 0
        ? static_cast<unsigned long long>(static_cast<long long>(walk.majorSize) - 1 - walk.major0)
        : static_cast<unsigned long long>(walk.major0);
    if (kEnd > D) kEnd = D;
    if (k > kEnd) return;
    unsigned long long q = k * m + D - e0;
    int major = static_cast<int>(walk.major0 + static_cast<long long>(k) * walk.majorStep);
    int minor = static_cast<int>(walk.minor0 + static_cast<long long>(q / D) * walk.minorStep);
    if (walk.minorStep > 0 ? minor >= walk.minorSize : minor < 0) return;
    long long e = static_cast<long long>(D - q % D);
    const long long dMajor = static_cast<long long>(D), dMinor = static_cast<long long>(m);
    for (;;) {
        if (walk.swap)
            LinePixel(invert, color, minor, major);
        else
            LinePixel(invert, color, major, minor);
        if (k == kEnd) return;
        ++k;
        e -= dMinor;
        major += walk.majorStep;
        if (e <= 0) {
            e += dMajor;
            minor += walk.minorStep;
            if (walk.minorStep > 0 ? minor >= walk.minorSize : minor < 0) return;
        }
    }
}

// The common body of DrawLine and InvertLine.
void TraceLine(int invert, int color, int x0, int y0, int x1, int y1) {
    PenX = x1;
    PenY = y1;
    int w, h;
    if (!CurrentImageSize(&w, &h)) return;
    if (x0 == x1 || y0 == y1) {
        StraightLine(invert, color, x0, y0, x1, y1, w, h);
        return;
    }
    // Run to the right; a line and its reverse then write the same pixels.
    if (x0 > x1) {
        int t = x0; x0 = x1; x1 = t;
        t = y0; y0 = y1; y1 = t;
    }
    unsigned long long dx = static_cast<unsigned long long>(static_cast<long long>(x1) - x0);
    int ystep = y1 > y0 ? 1 : -1;
    unsigned long long dy = static_cast<unsigned long long>(
        y1 > y0 ? static_cast<long long>(y1) - y0 : static_cast<long long>(y0) - y1);
    LineWalk walk;
    if (dx >= dy)
        walk = {0, x0, 1, w, y0, ystep, h, dx, dy};
    else
        walk = {1, y0, ystep, h, x0, 1, w, dy, dx};
    WalkLine(invert, color, walk);
}

void OrderCorners(int *x0, int *y0, int *x1, int *y1) {
    if (*x0 > *x1) { int t = *x0; *x0 = *x1; *x1 = t; }
    if (*y0 > *y1) { int t = *y0; *y0 = *y1; *y1 = t; }
}

// A point of a circle outline: ZUL_PutPixel or InvertPixel, both tracked.
inline void CirclePoint(int invert, int color, long long x, long long y) {
    if (invert)
        InvertPixel(ClampCoordinate(x), ClampCoordinate(y));
    else
        ZUL_PutPixel(ClampCoordinate(x), ClampCoordinate(y), color);
}

// The common body of DrawCircle and InvertCircle.  The guard on i keeps the
// inverting form from touching a pixel twice where the octants meet.
void TraceCircle(int invert, int color, int cx, int cy, int r) {
    long long a = r, i = 0, e = r, limit = 5LL * r / 7;
    do {
        CirclePoint(invert, color, cx - i, cy + a);
        CirclePoint(invert, color, cx + i, cy - a);
        if (i != 0 && i != a) {
            CirclePoint(invert, color, cx + i, cy + a);
            CirclePoint(invert, color, cx - i, cy - a);
            CirclePoint(invert, color, cx + a, cy - i);
            CirclePoint(invert, color, cx - a, cy + i);
        }
        CirclePoint(invert, color, cx + a, cy + i);
        CirclePoint(invert, color, cx - a, cy - i);
        e -= 2 * i + 1;
        if (e <= 0) {
            e += 2 * a - 2;
            --a;
        }
        ++i;
    } while (i <= limit && i <= a);
}

// One row of a filled circle: DrawLine in the drawing colour or InvertLine.
inline void DiscSpan(int invert, long long row, long long left, long long right) {
    if (invert)
        InvertLine(ClampCoordinate(left), ClampCoordinate(row), ClampCoordinate(right),
                   ClampCoordinate(row));
    else
        DrawLine(DrawingColor, ClampCoordinate(left), ClampCoordinate(row), ClampCoordinate(right),
                 ClampCoordinate(row));
}

// The common body of FillCircle and InvertDisc: whole rows, each row once.
void TraceDisc(int invert, int cx, int cy, int r) {
    long long a = r, i = 0, e = r, limit = 5LL * r / 7;
    int aChanged;
    do {
        aChanged = 0;
        if (a != i) {
            DiscSpan(invert, cy + i, cx - a, cx + a);
            if (i != 0) DiscSpan(invert, cy - i, cx - a, cx + a);
        }
        e -= 2 * i + 1;
        if (e <= 0) {
            DiscSpan(invert, cy + a, cx - i, cx + i);
            DiscSpan(invert, cy - a, cx - i, cx + i);
            e += 2 * a - 2;
            --a;
            aChanged = 1;
        }
        ++i;
    } while (i <= limit && i <= a);
    long long lastI = i - 1;
    if (!aChanged) {
        DiscSpan(invert, cy + a, cx - lastI, cx + lastI);
        DiscSpan(invert, cy - a, cx - lastI, cx + lastI);
    }
}

// Pending seeds of the flood fill, kept in fixed storage.
int SeedX[FLOOD_FILL_SEEDS];
int SeedY[FLOOD_FILL_SEEDS];

struct FillArea {
    int width, height;
    int target;
};

// Inside the image and still of the target value.  The position is tested
// here because ProbePixel's -1 for outside equals a 0xFFFFFFFF pixel.
inline int Matches(const FillArea &area, int x, int y) {
    return static_cast<unsigned>(x) < static_cast<unsigned>(area.width) &&
           static_cast<unsigned>(y) < static_cast<unsigned>(area.height) &&
           ProbePixel(x, y) == area.target;
}

// The drawing colour as the current image would store it.
int StoredDrawingColor() {
    unsigned image = static_cast<unsigned>(ZUL_CurrentImage);
    if (image < ZUL_MAX_IMAGES && ZUL_ImageSlots[image].bits == 32) return DrawingColor;
    return DrawingColor & 0xFF;
}

}  // namespace

void DrawLine(int color, int x0, int y0, int x1, int y1) {
    TraceLine(0, color, x0, y0, x1, y1);
}

void InvertLine(int x0, int y0, int x1, int y1) {
    TraceLine(1, 0, x0, y0, x1, y1);
}

void DrawBox(int x0, int y0, int x1, int y1) {
    DrawLine(DrawingColor, x0, y0, x1, y0);
    DrawLine(DrawingColor, x1, y0, x1, y1);
    DrawLine(DrawingColor, x1, y1, x0, y1);
    DrawLine(DrawingColor, x0, y1, x0, y0);
}

void FillBox(int x0, int y0, int x1, int y1) {
    OrderCorners(&x0, &y0, &x1, &y1);
    DrawBox(x0, y0, x1, y1);
    if (static_cast<long long>(x1) - x0 < 2 || static_cast<long long>(y1) - y0 < 2) return;
    int w, h, first, last;
    if (CurrentImageSize(&w, &h) && ClipRange(y0 + 1LL, y1 - 1LL, h, &first, &last))
        for (int y = first; y <= last; ++y) DrawLine(DrawingColor, x0 + 1, y, x1 - 1, y);
    // Where the last interior row would have left the pen.
    PenX = x1 - 1;
    PenY = y1 - 1;
}

void InvertBox(int x0, int y0, int x1, int y1) {
    OrderCorners(&x0, &y0, &x1, &y1);
    int w, h, first, last;
    if (CurrentImageSize(&w, &h) && ClipRange(y0, y1, h, &first, &last))
        for (int y = first; y <= last; ++y) InvertLine(x0, y, x1, y);
    PenX = x1;
    PenY = y1;
}

void InvertFrame(int x0, int y0, int x1, int y1) {
    OrderCorners(&x0, &y0, &x1, &y1);
    InvertLine(x0, y0, x1, y0);
    if (y1 != y0) InvertLine(x0, y1, x1, y1);
    if (static_cast<long long>(y1) - y0 > 1) {
        InvertLine(x0, y0 + 1, x0, y1 - 1);
        InvertLine(x1, y0 + 1, x1, y1 - 1);
    }
}

void DrawCircle(int color, int cx, int cy, int r) {
    TraceCircle(0, color, cx, cy, r);
}

void InvertCircle(int cx, int cy, int r) {
    TraceCircle(1, 0, cx, cy, r);
}

void FillCircle(int cx, int cy, int r) {
    TraceDisc(0, cx, cy, r);
    DrawCircle(DrawingColor, cx, cy, r);
}

void InvertDisc(int cx, int cy, int r) {
    TraceDisc(1, cx, cy, r);
}

void FloodFill(int x, int y) {
    FillArea area;
    if (!CurrentImageSize(&area.width, &area.height)) return;
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(area.width) ||
        static_cast<unsigned>(y) >= static_cast<unsigned>(area.height))
        return;
    area.target = ProbePixel(x, y);
    // Filled pixels must stop matching, or the fill would never end.
    if (StoredDrawingColor() == area.target) return;
    int seeds = 0;
    for (;;) {
        while (Matches(area, x - 1, y)) --x;
        int left = x;
        int upOpen = 1, downOpen = 1;
        while (Matches(area, x, y)) {
            // One seed per stretch of matching pixels above and below the run.
            if (Matches(area, x, y - 1)) {
                if (upOpen && seeds < FLOOD_FILL_SEEDS) {
                    SeedX[seeds] = x;
                    SeedY[seeds] = y - 1;
                    ++seeds;
                    upOpen = 0;
                }
            } else {
                upOpen = 1;
            }
            if (Matches(area, x, y + 1)) {
                if (downOpen && seeds < FLOOD_FILL_SEEDS) {
                    SeedX[seeds] = x;
                    SeedY[seeds] = y + 1;
                    ++seeds;
                    downOpen = 0;
                }
            } else {
                downOpen = 1;
            }
            ++x;
        }
        DrawLine(DrawingColor, left, y, x - 1, y);
        do {
            if (seeds == 0) return;
            --seeds;
            x = SeedX[seeds];
            y = SeedY[seeds];
        } while (!Matches(area, x, y));
    }
}
