// The image text cursor and the point input as user programs call them
// (zulkan.h): the framework's own pickers, with their prompts and rubber
// bands.  Outputs a caller passes as null are not written.
#include "tools/imagetext.h"
#include "tools/pointinput.h"
#include "zulkan.h"

namespace {

void Give(int *out, int value)
{
    if (out != nullptr)
        *out = value;
}

// A two-point picker with outputs that may be null.
// The public pickers tell a pick that Stop ended from a finished one.
int PublicPickResult(int result)
{
    return result == 0 && PickEndedByStop ? ZUL_PICK_STOPPED : result;
}

int PickTwoPoints(int (*pick)(int, int *, int *, int *, int *), int image, int *x0, int *y0, int *x1, int *y1)
{
    int a, b, c, d;
    int result = pick(image, &a, &b, &c, &d);
    Give(x0, a);
    Give(y0, b);
    Give(x1, c);
    Give(y1, d);
    return PublicPickResult(result);
}

} // namespace

extern "C" {

void ZUL_SetImageTextCursor(int x, int y)
{
    TextCursorRef cursor = ImageTextCursor();
    *cursor.x = *cursor.left = x;
    *cursor.y = y;
}

void ZUL_GetImageTextCursor(int *x, int *y)
{
    TextCursorRef cursor = ImageTextCursor();
    Give(x, *cursor.x);
    Give(y, *cursor.y);
}

int ZUL_PickPoint(int image, int *x, int *y)
{
    int px, py;
    int result = PickPoint(image, &px, &py);
    Give(x, px);
    Give(y, py);
    return PublicPickResult(result);
}

int ZUL_PickLine(int image, int *x0, int *y0, int *x1, int *y1)
{
    return PickTwoPoints(PickLine, image, x0, y0, x1, y1);
}

int ZUL_PickRectangle(int image, int *x0, int *y0, int *x1, int *y1)
{
    return PickTwoPoints(PickRectangle, image, x0, y0, x1, y1);
}

int ZUL_PickCircle(int image, int *cx, int *cy, int *radius)
{
    int a, b, r;
    int result = PickCircle(image, &a, &b, &r);
    Give(cx, a);
    Give(cy, b);
    Give(radius, r);
    return PublicPickResult(result);
}

} // extern "C"
