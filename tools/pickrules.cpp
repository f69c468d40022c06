// Point input rules: the flags of ZUL_PointInput turned into clicks, drags,
// cancels and rubber bands.  Every band is drawn by inversion, so drawing it
// a second time at the same place restores the image exactly.
#include "tools/pickrules.h"

#include <climits>
#include <cmath>

#include "tools/tools.h"

int IsTwoPointShape(int shape)
{
    return shape == PICK_LINE || shape == PICK_RECTANGLE || shape == PICK_CIRCLE;
}

int CircleRadius(int cx, int cy, int x, int y)
{
    double dx = static_cast<double>(x) - cx, dy = static_cast<double>(y) - cy;
    double r = std::sqrt(dx * dx + dy * dy) + 0.5;
    // Points come from 16-bit client positions; the bound only keeps a
    // far-off programmatic point from overflowing the conversion.
    if (r > 2147483647.0)
        return 2147483647;
    return static_cast<int>(r);
}

void OrderCorners(int *x0, int *y0, int *x1, int *y1)
{
    if (*x0 > *x1) {
        int t = *x0;
        *x0 = *x1;
        *x1 = t;
    }
    if (*y0 > *y1) {
        int t = *y0;
        *y0 = *y1;
        *y1 = t;
    }
}

// A frame coordinate as an int; beyond the int range (frames near 2^31
// pixels) it is pinned to the range's end, outside every image.
static int PinCoordinate(long long v)
{
    if (v < INT_MIN)
        return INT_MIN;
    if (v > INT_MAX)
        return INT_MAX;
    return static_cast<int>(v);
}

// The placement frame centred on the mouse, with its cross when it is large
// enough to hold one.
static void InvertPlacementBand(int x, int y, int w, int h)
{
    long long left = static_cast<long long>(x) - w / 2, top = static_cast<long long>(y) - h / 2;
    long long right = left + w - 1, bottom = top + h - 1;
    InvertFrame(PinCoordinate(left), PinCoordinate(top), PinCoordinate(right), PinCoordinate(bottom));
    if (w > 8 && h > 8) {
        InvertLine(PinCoordinate(left + 1), PinCoordinate(top + 1), PinCoordinate(right - 1), PinCoordinate(bottom - 1));
        InvertLine(PinCoordinate(right - 1), PinCoordinate(top + 1), PinCoordinate(left + 1), PinCoordinate(bottom - 1));
    }
}

// Inverts the band at its current place: drawn once it shows, drawn again
// it is gone.
static void InvertBand(const PickSession *s)
{
    switch (s->shape) {
    case PICK_ROW: InvertLine(0, s->bandY, s->width - 1, s->bandY); break;
    case PICK_COLUMN: InvertLine(s->bandX, 0, s->bandX, s->height - 1); break;
    case PICK_PLACEMENT: InvertPlacementBand(s->bandX, s->bandY, s->width, s->height); break;
    case PICK_LINE: InvertLine(s->x0, s->y0, s->bandX, s->bandY); break;
    case PICK_RECTANGLE: InvertFrame(s->x0, s->y0, s->bandX, s->bandY); break;
    case PICK_CIRCLE: InvertCircle(s->x0, s->y0, CircleRadius(s->x0, s->y0, s->bandX, s->bandY)); break;
    default: break;
    }
}

static int ShowBandAt(PickSession *s, int x, int y)
{
    s->bandX = x;
    s->bandY = y;
    InvertBand(s);
    s->bandShown = 1;
    return PICK_BAND_MOVED;
}

static int RemoveBand(PickSession *s)
{
    if (!s->bandShown)
        return 0;
    InvertBand(s);
    s->bandShown = 0;
    return PICK_BAND_MOVED;
}

static int MoveBand(PickSession *s, int x, int y)
{
    RemoveBand(s);
    return ShowBandAt(s, x, y);
}

int BeginPick(PickSession *s, int shape, int width, int height, const ZUL_PointInputRecord *input)
{
    s->shape = shape;
    s->width = width;
    s->height = height;
    s->stage = 0;
    s->result = -1;
    s->bandShown = 0;
    s->bandX = s->bandY = 0;
    s->x0 = s->y0 = s->x1 = s->y1 = 0;
    if (shape == PICK_ROW || shape == PICK_COLUMN || shape == PICK_PLACEMENT)
        return ShowBandAt(s, input->moveX, input->moveY);
    return 0;
}

// Point, row, column and placement: a move moves the band, a click ends the
// input, a cancel (when no click came with it) cancels it.
static int StepSingleClick(PickSession *s, ZUL_PointInputRecord *in)
{
    int changes = 0;
    if (in->moved && s->shape != PICK_POINT) {
        in->moved = 0;
        changes |= MoveBand(s, in->moveX, in->moveY);
    }
    if (in->clicked) {
        in->clicked = 0;
        changes |= RemoveBand(s);
        s->x0 = in->clickX;
        s->y0 = in->clickY;
        s->result = 0;
    }
    if (in->cancelled && s->result != 0) {
        in->cancelled = 0;
        changes |= RemoveBand(s);
        s->result = 1;
    }
    return changes;
}

// Line, rectangle and circle: the first click starts a drag, a later click
// ends it; a cancel while dragging goes back to the first point, a cancel
// before it cancels the input.
static int StepTwoPoint(PickSession *s, ZUL_PointInputRecord *in)
{
    int changes = 0;
    bool acted = false;
    if (in->clicked && s->stage == 0) {
        in->clicked = 0;
        s->x0 = s->x1 = in->clickX;
        s->y0 = s->y1 = in->clickY;
        changes |= ShowBandAt(s, s->x1, s->y1) | PICK_ASK_SECOND;
        s->stage = 1;
        acted = true;
    }
    if (in->clicked && s->stage == 1) {
        in->clicked = 0;
        s->stage = 2;
        changes |= RemoveBand(s);
        s->x1 = in->clickX;
        s->y1 = in->clickY;
        acted = true;
    }
    if (in->cancelled && s->stage == 0) {
        in->cancelled = 0;
        s->result = 1;
        return changes;
    }
    if (in->cancelled && s->stage == 1) {
        in->cancelled = 0;
        changes |= RemoveBand(s) | PICK_ASK_FIRST;
        s->stage = 0;
        s->x0 = s->y0 = s->x1 = s->y1 = 0;
        acted = true;
    }
    if (!acted && in->moved && s->stage == 1) {
        in->moved = 0;
        s->x1 = in->moveX;
        s->y1 = in->moveY;
        changes |= MoveBand(s, s->x1, s->y1);
    }
    if (s->stage == 2)
        s->result = 0;
    return changes;
}

int StepPick(PickSession *s, ZUL_PointInputRecord *input)
{
    if (s->result >= 0)
        return 0;
    return IsTwoPointShape(s->shape) ? StepTwoPoint(s, input) : StepSingleClick(s, input);
}

int FinishPick(PickSession *s, const ZUL_PointInputRecord *input, int stopped)
{
    int changes = RemoveBand(s);
    if (stopped && s->result < 0) {
        if (IsTwoPointShape(s->shape) && s->stage == 1 && input->moved) {
            s->x1 = input->moveX;
            s->y1 = input->moveY;
        }
        s->result = 0;
    }
    if (s->shape == PICK_RECTANGLE && s->result == 0)
        OrderCorners(&s->x0, &s->y0, &s->x1, &s->y1);
    return changes;
}
