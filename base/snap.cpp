/*
 * Shifts a dragged rectangle so that its sides meet those of listed rectangles, at most once per
 * axis. SnapRectangle walks the list in order and hands SnapAxis two distances and the shift for
 * that axis; the first entry close enough wins, even if a later one is closer. The walk ends once
 * both axes have snapped.
 */
#include "base/snap.h"

static int Abs(int v)
{
    return v < 0 ? -v : v;
}

static bool SameRect(const SnapRect &a, const SnapRect &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

static void ShiftHorizontally(SnapRect *r, int dx)
{
    r->left += dx;
    r->right += dx;
}

static void ShiftVertically(SnapRect *r, int dy)
{
    r->top += dy;
    r->bottom += dy;
}

// Tries the two candidate distances in order; true when one snapped.
static bool SnapAxis(int first, int second, SnapRect *r, void (*shift)(SnapRect *, int))
{
    // The limit is exclusive: with an entry's right side at 100 and the proposed left at 107,
    // first is -7 and the left moves to 100; at 108 this test fails.
    if (Abs(first) < SNAP_DISTANCE) {
        shift(r, first);
        return true;
    }
    if (Abs(second) < SNAP_DISTANCE) {
        shift(r, second);
        return true;
    }
    return false;
}

void SnapRectangle(const SnapRect *list, int count, const SnapRect &current, SnapRect *proposed)
{
    // All tests use the unshifted sides; shifts move two opposite sides.
    const int pl = proposed->left, pt = proposed->top, pr = proposed->right, pb = proposed->bottom;
    bool h = false, v = false;
    for (int i = 0; i < count && !(h && v); i++) {
        const SnapRect &e = list[i];
        if (SameRect(e, current))
            continue;
        bool hOverlap = e.left <= pr && e.right >= pl;
        bool vOverlap = e.top <= pb && e.bottom >= pt;
        if (!h && vOverlap)
            h = SnapAxis(e.right - pl, e.left - pr, proposed, ShiftHorizontally);
        // Top-to-top and bottom-to-bottom alignment is tried only after the horizontal axis has
        // snapped, perhaps to an earlier entry.
        if (!v && h && hOverlap)
            v = SnapAxis(e.top - pt, e.bottom - pb, proposed, ShiftVertically);
        if (!v && hOverlap)
            v = SnapAxis(e.bottom - pt, e.top - pb, proposed, ShiftVertically);
        if (!h && v && vOverlap)
            h = SnapAxis(e.left - pl, e.right - pr, proposed, ShiftHorizontally);
    }
}

void ScreenEdgeRects(int w, int h, SnapRect out[4])
{
    out[0] = {-1000, 0, 0, h};
    out[1] = {0, -1000, w, 0};
    out[2] = {w, 0, w + 1000, h};
    out[3] = {0, h, w, h + 1000};
}
