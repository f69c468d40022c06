// Point input: the routines with which the interactive image tools let the
// user click a point, a row, a column, two points, a rectangle, a circle or a
// placement in an image window, with a rubber band drawn by inversion.
// Worker thread only; each waits dispatching messages until it is done.
// Results: 0 done (also when a stop request ended the wait), 1 cancelled by
// the user, 2 the image number is 256 or more or its slot is free.  The
// outputs are set to 0 at the start.
#ifndef ZUL_POINTINPUT_H
#define ZUL_POINTINPUT_H

// 1 when the last picker that ran was ended by a stop request (it returned
// 0 with the outputs it had reached), else 0.
extern int PickEndedByStop;
int PickPoint(int image, int *x, int *y);
int PickRow(int image, int *x, int *y);
int PickColumn(int image, int *x, int *y);
int PickLine(int image, int *x0, int *y0, int *x1, int *y1);
// Corners ordered: x0 <= x1, y0 <= y1.
int PickRectangle(int image, int *x0, int *y0, int *x1, int *y1);
int PickCircle(int image, int *cx, int *cy, int *radius);
// A width x height frame follows the mouse; the output is the clicked centre.
int PickPlacement(int image, int width, int height, int *x, int *y);

#endif
