// The rules of the point input, apart from its wait: how each picker reads
// the flags the image window procedure sets in ZUL_PointInput, moves its
// rubber band and reaches its outputs.  Platform-free; the bands are drawn
// by inversion into the current image, which the picker has selected.
// Worker thread only.
#ifndef ZUL_PICKRULES_H
#define ZUL_PICKRULES_H

#include "zulkan.h"

enum PickShape {
    PICK_POINT,       // one click, no band
    PICK_ROW,         // one click, a line across the image at the mouse row
    PICK_COLUMN,      // one click, a line down the image at the mouse column
    PICK_PLACEMENT,   // one click, a width x height frame around the mouse
    PICK_LINE,        // two points, a line from the first to the mouse
    PICK_RECTANGLE,   // two points, a frame from the first to the mouse
    PICK_CIRCLE,      // two points, a circle around the first through the mouse
};

// What a step changed, for the caller to show: bits of StepPick's result.
enum {
    PICK_BAND_MOVED = 1,       // the band changed: redraw the window
    PICK_ASK_FIRST = 2,        // prompt for the first point again
    PICK_ASK_SECOND = 4,       // prompt for the second point
};

struct PickSession {
    int shape;
    int width, height;    // image size (row, column) or frame size (placement)
    int stage;            // two-point shapes: 0 first point, 1 dragging, 2 done
    int result;           // -1 while waiting, 0 done, 1 cancelled
    int bandShown;        // 1 while the band is inverted into the image
    int bandX, bandY;     // the band's moving point
    int x0, y0, x1, y1;   // first point (or the click) and second point
};

// 1 for the shapes that take two points.
int IsTwoPointShape(int shape);

// Radius through (x, y) of a circle around (cx, cy), rounded to nearest.
int CircleRadius(int cx, int cy, int x, int y);

// Orders two corners so that *x0 <= *x1 and *y0 <= *y1.
void OrderCorners(int *x0, int *y0, int *x1, int *y1);

// Starts a session: outputs 0, waiting.  Row, column and placement show
// their band at once at the last recorded mouse position (moveX, moveY of
// input).  Returns PICK_BAND_MOVED when a band was drawn.
int BeginPick(PickSession *session, int shape, int width, int height,
              const ZUL_PointInputRecord *input);

// One pass over the flags of input, clearing those it consumes.  Sets
// session->result once the input is done or cancelled.  Returns the
// PICK_ bits of what changed.
int StepPick(PickSession *session, ZUL_PointInputRecord *input);

// Ends a session: removes a band still shown; after a stop request
// (stopped = 1) a dragged second point is the last mouse position, pending
// move included, and the result is 0.  The rectangle's corners are ordered.
// Returns PICK_BAND_MOVED when a band was removed.
int FinishPick(PickSession *session, const ZUL_PointInputRecord *input, int stopped);

#endif
