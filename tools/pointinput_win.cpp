// Point input: the wait of the pickers.  The picker selects the image, marks
// ZUL_PointInput active for it and dispatches messages until the rules
// (tools/pickrules.cpp) say the input is done or cancelled, or until a stop
// request ends it with what was reached.
#include "tools/pointinput.h"

#include "image/image.h"
#include "base/base.h"
#include "tools/pickrules.h"

static const char kAskPoint[] = "Click a point";
static const char kAskFirst[] = "Click the first point";
static const char kAskSecond[] = "Click the second point";

static void RedrawImageWindow(int image)
{
    if (ImageSlotUsed(image))
        InvalidateRect(ZUL_ImageSlots[image].hwnd, nullptr, FALSE);
}

static void ShowPickChanges(int image, int changes)
{
    if (changes & PICK_BAND_MOVED)
        RedrawImageWindow(image);
    if (changes & PICK_ASK_FIRST)
        SetStatusText(kAskFirst);
    if (changes & PICK_ASK_SECOND)
        SetStatusText(kAskSecond);
}

// Marks the wait for the window procedure and the control window.
static void EnterPointInput(int image)
{
    DragAcceptFiles(App.controlWindow, FALSE);
    ZUL_SelectImage(image);
    ZUL_PointInput.image = image;
    ZUL_PointInput.clicked = 0;
    ZUL_PointInput.cancelled = 0;
    ZUL_PointInput.active = 1;
    StopRequest.store(0);
}

static void LeavePointInput()
{
    ShowColorDepthStatus();
    ZUL_PointInput.active = 0;
    ZUL_PointInput.image = -1;
    // A run keeps drops refused until it ends.
    if (RunActive.load() == 0)
        DragAcceptFiles(App.controlWindow, TRUE);
}

// The band is inverted into the awaited image only, whatever is current
// meanwhile (an image created while the input waits becomes current), and
// into nothing once that window is gone.  The rules draw into the current
// image, so it is set for the call and put back after it.
struct BandTarget {
    int image;
    HWND window;    // the awaited image's window when the input began
};

static int AwaitedImageNow(const BandTarget &t)
{
    bool live = ImageSlotUsed(t.image) && ZUL_ImageSlots[t.image].hwnd == t.window;
    return live ? t.image : ZUL_MAX_IMAGES;
}

static int BeginPickOn(const BandTarget &t, PickSession *s, int shape, int width, int height)
{
    int saved = ZUL_CurrentImage;
    ZUL_CurrentImage = AwaitedImageNow(t);
    int changes = BeginPick(s, shape, width, height, &ZUL_PointInput);
    ZUL_CurrentImage = saved;
    return changes;
}

static int StepPickOn(const BandTarget &t, PickSession *s)
{
    int saved = ZUL_CurrentImage;
    ZUL_CurrentImage = AwaitedImageNow(t);
    int changes = StepPick(s, &ZUL_PointInput);
    ZUL_CurrentImage = saved;
    return changes;
}

static int FinishPickOn(const BandTarget &t, PickSession *s, int stopped)
{
    int saved = ZUL_CurrentImage;
    ZUL_CurrentImage = AwaitedImageNow(t);
    int changes = FinishPick(s, &ZUL_PointInput, stopped);
    ZUL_CurrentImage = saved;
    return changes;
}

// The common frame of every picker: 2 for an image that is not live, else
// the wait's result with the session's outputs filled.  A picker asked while
// another one waits (a command queued before the wait began) returns 1 and
// leaves the waiting one alone: there is only one point input.
int PickEndedByStop = 0;

static int RunPick(int image, int shape, int width, int height, PickSession *session)
{
    PickEndedByStop = 0;
    if (!ImageSlotUsed(image))
        return 2;
    if (ZUL_PointInput.active)
        return 1;
    SetStatusText(IsTwoPointShape(shape) ? kAskFirst : kAskPoint);
    EnterPointInput(image);
    const BandTarget target = {image, ZUL_ImageSlots[image].hwnd};
    ShowPickChanges(image, BeginPickOn(target, session, shape, width, height));
    int stopped = 0;
    while (session->result < 0) {
        ZUL_PumpMessages();
        if (ZUL_StopRequested()) {
            stopped = 1;
            break;
        }
        ShowPickChanges(image, StepPickOn(target, session));
    }
    ShowPickChanges(image, FinishPickOn(target, session, stopped));
    LeavePointInput();
    PickEndedByStop = stopped && session->result == 0;
    return session->result;
}

static int RunOneClick(int image, int shape, int width, int height, int *x, int *y)
{
    *x = *y = 0;
    PickSession s;
    int result = RunPick(image, shape, width, height, &s);
    if (result != 2) {
        *x = s.x0;
        *y = s.y0;
    }
    return result;
}

static int RunTwoPoints(int image, int shape, int *x0, int *y0, int *x1, int *y1)
{
    *x0 = *y0 = *x1 = *y1 = 0;
    PickSession s;
    int result = RunPick(image, shape, 0, 0, &s);
    if (result == 0) {
        *x0 = s.x0;
        *y0 = s.y0;
        *x1 = s.x1;
        *y1 = s.y1;
    }
    return result;
}

int PickPoint(int image, int *x, int *y)
{
    return RunOneClick(image, PICK_POINT, 0, 0, x, y);
}

int PickRow(int image, int *x, int *y)
{
    int width = ImageSlotUsed(image) ? ZUL_ImageSlots[image].width : 0;
    return RunOneClick(image, PICK_ROW, width, 0, x, y);
}

int PickColumn(int image, int *x, int *y)
{
    int height = ImageSlotUsed(image) ? ZUL_ImageSlots[image].height : 0;
    return RunOneClick(image, PICK_COLUMN, 0, height, x, y);
}

int PickPlacement(int image, int width, int height, int *x, int *y)
{
    return RunOneClick(image, PICK_PLACEMENT, width, height, x, y);
}

int PickLine(int image, int *x0, int *y0, int *x1, int *y1)
{
    return RunTwoPoints(image, PICK_LINE, x0, y0, x1, y1);
}

int PickRectangle(int image, int *x0, int *y0, int *x1, int *y1)
{
    return RunTwoPoints(image, PICK_RECTANGLE, x0, y0, x1, y1);
}

int PickCircle(int image, int *cx, int *cy, int *radius)
{
    *cx = *cy = *radius = 0;
    PickSession s;
    int result = RunPick(image, PICK_CIRCLE, 0, 0, &s);
    if (result == 0) {
        *cx = s.x0;
        *cy = s.y0;
        *radius = s.stage == 0 ? 0 : CircleRadius(s.x0, s.y0, s.x1, s.y1);
    }
    return result;
}
