// The snapping rule for windows dragged with Ctrl held.  Platform-free.
#ifndef ZUL_SNAP_H
#define ZUL_SNAP_H

struct SnapRect {
    int left, top, right, bottom;
};

enum { SNAP_LIST_CAPACITY = 260, SNAP_DISTANCE = 8 };

// Shifts *proposed (the rectangle a WM_MOVING carries) so that its edges
// catch the nearest entries of list within 7 pixels; current is the moving
// window's own rectangle, which is skipped in the list.
void SnapRectangle(const SnapRect *list, int count, const SnapRect &current, SnapRect *proposed);

// The four 1000-pixel-thick rectangles just outside a screen of w x h.
void ScreenEdgeRects(int w, int h, SnapRect out[4]);

#endif
