// The point input through the real mouse: each picker's prompts, band and
// outputs, the cancel and stop rules, and the image left exactly as it was
// once every band has gone.
#include <gtest/gtest.h>
#include "imagetools_support.h"

using namespace tooltest;
using imagetest::Create32;

namespace {

// A pixel of the band that shows while the mouse is at the second place.
struct PickCase {
    const char *name;
    int kind;
    int w, h;                   // placement frame
    POINT first, second;        // click, or first and second point
    int a, b, c, d;             // expected outputs (c, d unused: -1)
    POINT bandPixel;            // inverted while the mouse is at `second`
};

// The value FillDistinct32 gives pixel (x, y) of an 80-pixel-wide image.
unsigned Distinct(int x, int y)
{
    return 0x00204000u + static_cast<unsigned>(x + y * 80) * 37u;
}

bool IsTwoPoint(int kind)
{
    return kind == LINE_PICK || kind == RECTANGLE_PICK || kind == CIRCLE_PICK;
}

TEST(PointInput, EveryPickerTakesItsPointsWithPromptsAndBand)
{
    const PickCase cases[] = {
        {"point", POINT_PICK, 0, 0, {7, 8}, {7, 8}, 7, 8, -1, -1, {-1, -1}},
        {"row", ROW_PICK, 0, 0, {30, 12}, {30, 12}, 30, 12, -1, -1, {0, 12}},
        {"column", COLUMN_PICK, 0, 0, {33, 9}, {33, 9}, 33, 9, -1, -1, {33, 0}},
        {"placement 9x9", PLACEMENT_PICK, 9, 9, {20, 20}, {20, 20}, 20, 20, -1, -1, {16, 16}},
        {"placement 5x5", PLACEMENT_PICK, 5, 5, {20, 20}, {20, 20}, 20, 20, -1, -1, {18, 18}},
        {"line", LINE_PICK, 0, 0, {5, 6}, {30, 7}, 5, 6, 30, 7, {30, 7}},
        {"rectangle", RECTANGLE_PICK, 0, 0, {50, 40}, {10, 20}, 10, 20, 50, 40, {10, 20}},
        {"circle r5", CIRCLE_PICK, 0, 0, {10, 10}, {13, 14}, 10, 10, 5, -1, {15, 10}},
        {"circle r1", CIRCLE_PICK, 0, 0, {10, 10}, {11, 11}, 10, 10, 1, -1, {11, 10}},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(3, "pick", 80, 60, 100, 300, 200), 0);
        ASSERT_EQ(Create32(4, "other", 40, 40, 100, 500, 200), 0);
        FillDistinct32(3);
        const std::vector<unsigned char> before = PixelBytes(3);
        for (const PickCase &t : cases) {
            SCOPED_TRACE(t.name);
            gui::OnWorker([] { ZUL_SelectImage(4); });
            PickCall call;
            gui::Activate(Slot(3).hwnd);
            MoveToPixel(3, t.first.x, t.first.y);
            ASSERT_TRUE(StartPicker(t.kind, 3, &call, t.w, t.h));
            EXPECT_EQ(ZUL_CurrentImage, 3);
            EXPECT_TRUE(WaitStatus(IsTwoPoint(t.kind) ? "Click the first point" : "Click a point"));
            if (IsTwoPoint(t.kind)) {
                ASSERT_TRUE(MoveAwaited(3, t.first.x, t.first.y));
                PressAtPixel(3, t.first.x, t.first.y);
                EXPECT_TRUE(WaitStatus("Click the second point"));
            }
            ASSERT_TRUE(MoveAwaited(3, t.second.x, t.second.y));
            if (t.bandPixel.x >= 0) {
                unsigned expected = Distinct(t.bandPixel.x, t.bandPixel.y) ^ 0xFFFFFFu;
                EXPECT_TRUE(gui::WaitFor([&] { return Pixel32(3, t.bandPixel.x, t.bandPixel.y) == expected; }))
                    << "band pixel (" << t.bandPixel.x << ", " << t.bandPixel.y << ")";
            }
            // The cross inside a placement frame larger than 8 x 8 (its
            // corner is the band pixel).
            if (t.kind == PLACEMENT_PICK) {
                int x = t.bandPixel.x + 1, y = t.bandPixel.y + 1;
                EXPECT_EQ(Pixel32(3, x, y) != Distinct(x, y), t.w > 8);
            }
            PressAtPixel(3, t.second.x, t.second.y);
            ASSERT_TRUE(WaitPickDone(&call));
            EXPECT_EQ(call.result, 0);
            EXPECT_EQ(call.a, t.a);
            EXPECT_EQ(call.b, t.b);
            if (t.c >= 0) {
                EXPECT_EQ(call.c, t.c);
            }
            if (t.d >= 0) {
                EXPECT_EQ(call.d, t.d);
            }
            EXPECT_EQ(PixelBytes(3), before) << "the band was not removed exactly";
            EXPECT_TRUE(WaitStatus(DepthStatus()));
            EXPECT_EQ(ZUL_PointInput.active, 0);
            EXPECT_EQ(ZUL_PointInput.image, -1);
            EXPECT_EQ(ZUL_CurrentImage, 3);
        }
    });
}

// ---- cancel, stop and refusals ------------------------------------------------

enum StepKind { LEFT, MOVE, RIGHT, MIDDLE, RIGHT_IN_OTHER, STOP };

struct Step {
    StepKind kind;
    int x, y;
    const char *promptAfter;    // status line once the step was taken, or nullptr
};

struct CancelCase {
    const char *name;
    int kind;
    std::vector<Step> steps;
    int result;
    int a, b, c, d;
};

// Takes a step of the user on image 3 (image 4 is the other window).
void TakeStep(const Step &s)
{
    switch (s.kind) {
    case LEFT: ASSERT_TRUE(MoveAwaited(3, s.x, s.y)); PressAtPixel(3, s.x, s.y); break;
    case MOVE: ASSERT_TRUE(MoveAwaited(3, s.x, s.y)); break;
    case RIGHT: PressAtPixel(3, s.x, s.y, MOUSEEVENTF_RIGHTDOWN); break;
    case MIDDLE: PressAtPixel(3, s.x, s.y, MOUSEEVENTF_MIDDLEDOWN); break;
    case RIGHT_IN_OTHER:
        PressAtPixel(4, s.x, s.y, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(gui::WaitRealInputHandled(Slot(4).hwnd));
        break;
    case STOP: gui::PostCommand(gui::ControlWindow(), CMD_STOP); break;
    }
}

TEST(PointInput, CancelsStopsAndTheImageUntouched)
{
    const CancelCase cases[] = {
        {"right button before the first point", RECTANGLE_PICK, {{RIGHT, 9, 9, nullptr}}, 1, 0, 0, 0, 0},
        {"middle button before the first point", LINE_PICK, {{MIDDLE, 9, 9, nullptr}}, 1, 0, 0, 0, 0},
        {"right button after the first point picks again", RECTANGLE_PICK,
         {{LEFT, 5, 5, "Click the second point"}, {MOVE, 20, 25, nullptr}, {RIGHT, 20, 25, "Click the first point"},
          {LEFT, 30, 30, "Click the second point"}, {LEFT, 40, 35, nullptr}},
         0, 30, 30, 40, 35},
        {"a right click in another image window is not seen", CIRCLE_PICK,
         {{RIGHT_IN_OTHER, 5, 5, "Click the first point"}, {LEFT, 20, 20, nullptr}, {LEFT, 23, 24, nullptr}},
         0, 20, 20, 5, 0},
        {"row band cancelled", ROW_PICK, {{MOVE, 10, 30, nullptr}, {RIGHT, 10, 30, nullptr}}, 1, 0, 0, 0, 0},
        {"placement band cancelled", PLACEMENT_PICK, {{MOVE, 30, 30, nullptr}, {MIDDLE, 30, 30, nullptr}}, 1, 0, 0, 0, 0},
        {"stop while a line is dragged", LINE_PICK,
         {{LEFT, 5, 5, "Click the second point"}, {MOVE, 25, 15, nullptr}, {STOP, 0, 0, nullptr}}, 0, 5, 5, 25, 15},
        {"stop while a rectangle is dragged orders what it has", RECTANGLE_PICK,
         {{LEFT, 50, 40, "Click the second point"}, {MOVE, 12, 22, nullptr}, {STOP, 0, 0, nullptr}}, 0, 12, 22, 50, 40},
        {"stop before any click", POINT_PICK, {{MOVE, 33, 44, nullptr}, {STOP, 0, 0, nullptr}}, 0, 0, 0, 0, 0},
        {"stop before the second point's move gives a zero radius", CIRCLE_PICK,
         {{LEFT, 12, 13, "Click the second point"}, {STOP, 0, 0, nullptr}}, 0, 12, 13, 0, 0},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create32(3, "pick", 80, 60, 100, 300, 200), 0);
        ASSERT_EQ(Create32(4, "other", 40, 40, 100, 500, 200), 0);
        FillDistinct32(3);
        const std::vector<unsigned char> before = PixelBytes(3);
        HWND control = gui::ControlWindow();
        for (const CancelCase &t : cases) {
            SCOPED_TRACE(t.name);
            PickCall call;
            gui::Activate(Slot(3).hwnd);
            ASSERT_TRUE(StartPicker(t.kind, 3, &call, 9, 9));
            // Drops on the control window are refused while the input waits.
            EXPECT_EQ(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
            for (const Step &s : t.steps) {
                if (&s == &t.steps.back()) {
                    EXPECT_EQ(call.done.load(), 0) << "the steps before the last one ended the input";
                }
                TakeStep(s);
                if (s.promptAfter != nullptr) {
                    EXPECT_TRUE(WaitStatus(s.promptAfter));
                }
            }
            ASSERT_TRUE(WaitPickDone(&call));
            EXPECT_EQ(call.result, t.result);
            int outputs[4] = {call.a, call.b, call.c, call.d};
            int expected[4] = {t.a, t.b, t.c, t.d};
            int count = t.kind == CIRCLE_PICK ? 3 : IsTwoPoint(t.kind) ? 4 : 2;
            for (int i = 0; i < count; i++)
                EXPECT_EQ(outputs[i], expected[i]) << "output " << i;
            EXPECT_EQ(PixelBytes(3), before) << "the band was not removed exactly";
            EXPECT_TRUE(WaitStatus(DepthStatus()));
            EXPECT_EQ(ZUL_PointInput.active, 0);
            EXPECT_NE(GetWindowLongW(control, GWL_EXSTYLE) & WS_EX_ACCEPTFILES, 0);
            EXPECT_EQ(StopRequest.load(), 0 + (t.steps.back().kind == STOP));
            StopRequest = 0;
        }
    });
}

// Images that are not live give 2 at once; a picker asked while another
// waits gives 1 and leaves the waiting one running.
TEST(PointInput, RefusedRequests)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "pick", 80, 60, 100, 300, 200), 0);
        gui::OnWorker([] { ZUL_SelectImage(3); });
        const std::string status = gui::StatusText();
        for (int image : {-1, 200, 256, 1000}) {
            int x = -5, y = -5, r = -5;
            EXPECT_EQ(gui::OnWorkerResult([&] { return PickPoint(image, &x, &y); }), 2) << image;
            EXPECT_EQ(gui::OnWorkerResult([&] { return PickCircle(image, &x, &y, &r); }), 2) << image;
            EXPECT_EQ(x, 0);
            EXPECT_EQ(r, 0);
            EXPECT_EQ(ZUL_CurrentImage, 3);
            EXPECT_EQ(ZUL_PointInput.active, 0);
            EXPECT_EQ(gui::StatusText(), status);
        }
        PickCall outer;
        ASSERT_TRUE(StartPicker(LINE_PICK, 3, &outer));
        int x, y;
        EXPECT_EQ(gui::OnWorkerResult([&] { return PickPoint(3, &x, &y); }), 1);
        EXPECT_EQ(ZUL_PointInput.active, 1);
        ASSERT_TRUE(MoveAwaited(3, 4, 4));
        PressAtPixel(3, 4, 4);
        ASSERT_TRUE(MoveAwaited(3, 8, 6));
        PressAtPixel(3, 8, 6);
        ASSERT_TRUE(WaitPickDone(&outer));
        EXPECT_EQ(outer.result, 0);
        EXPECT_EQ(outer.c, 8);
        EXPECT_EQ(outer.d, 6);
    });
}

// ---- mouse positions ----------------------------------------------------------

// ZUL_Mouse at zoom 200 with tracking on and off, and the point input's
// positions at that zoom.
TEST(PointInput, MousePositionsAtZoom200)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(5, "zoomed", 100, 80, 200, 300, 200), 0);
        ASSERT_EQ(Slot(5).zoom, 200);
        HWND w = Slot(5).hwnd;
        gui::Activate(w);
        auto moveClient = [&](int x, int y, DWORD extra) {
            POINT p = {x, y};
            ClientToScreen(w, &p);
            gui::SendMouse(kAt, p.x + 1, p.y + 1);
            gui::SendMouse(kAt | extra, p.x, p.y);
        };
        auto releaseLeft = [&] { gui::SendMouse(MOUSEEVENTF_LEFTUP); };
        auto recorded = [](int x, int y, int left, int control) {
            return ZUL_Mouse.image == 5 && ZUL_Mouse.x == x && ZUL_Mouse.y == y && ZUL_Mouse.left == left &&
                   ZUL_Mouse.control == control && ZUL_Mouse.middle == 0 && ZUL_Mouse.shift == 0;
        };
        gui::OnWorker([] { ZUL_MouseTracking = 1; });
        // A move, and a press held until it shows in the record.
        moveClient(21, 33, 0);
        EXPECT_TRUE(gui::WaitFor([&] { return recorded(10, 16, 0, 0); })) << ZUL_Mouse.x << ", " << ZUL_Mouse.y;
        moveClient(41, 9, MOUSEEVENTF_LEFTDOWN);
        EXPECT_TRUE(gui::WaitFor([&] { return recorded(20, 4, 1, 0); })) << ZUL_Mouse.x << ", " << ZUL_Mouse.y;
        releaseLeft();
        // With Ctrl held.  Wine follows the X server's keyboard once the
        // pointer has moved, which drops the injected key: the key goes down
        // after the first move, and only the last move carries it.
        bool controlSeen = false;
        for (int attempt = 0; attempt < 5 && !controlSeen; attempt++) {
            POINT p = {199, 159};
            ClientToScreen(w, &p);
            gui::SendMouse(kAt, p.x - 3, p.y - 3);
            ASSERT_TRUE(gui::SetRealKeyState(VK_CONTROL, true, w));
            gui::SendMouse(kAt, p.x, p.y);
            controlSeen = gui::WaitFor([&] { return recorded(99, 79, 0, 1); }, 1000);
        }
        EXPECT_TRUE(controlSeen) << ZUL_Mouse.x << ", " << ZUL_Mouse.y << " control " << ZUL_Mouse.control;
        ASSERT_TRUE(gui::SetRealKeyState(VK_CONTROL, false, w));

        gui::OnWorker([] { ZUL_MouseTracking = 0; ZUL_Mouse = {-3, -3, -3, -3, -3, -3, -3}; });
        moveClient(60, 60, 0);
        moveClient(70, 10, MOUSEEVENTF_LEFTDOWN);
        releaseLeft();
        ASSERT_TRUE(gui::WaitRealInputHandled(w));
        EXPECT_EQ(ZUL_Mouse.image, -3);
        EXPECT_EQ(ZUL_Mouse.x, -3);
        EXPECT_EQ(ZUL_Mouse.left, -3);

        // The point input divides by the same zoom; its click also records
        // whether Shift was down, tracking or not.  As with Ctrl above, the
        // key goes down after the pointer has moved and the press does not
        // move; a press that lost the key is repeated with a new input.
        bool shiftSeen = false;
        for (int attempt = 0; attempt < 5 && !shiftSeen; attempt++) {
            PickCall call;
            ASSERT_TRUE(StartPicker(POINT_PICK, 5, &call));
            moveClient(51, 77, 0);
            EXPECT_TRUE(gui::WaitFor([] { return ZUL_PointInput.moveX == 25 && ZUL_PointInput.moveY == 38; }));
            ASSERT_TRUE(gui::SetRealKeyState(VK_SHIFT, true, w));
            gui::SendMouse(MOUSEEVENTF_LEFTDOWN);
            gui::SendMouse(MOUSEEVENTF_LEFTUP);
            ASSERT_TRUE(WaitPickDone(&call));
            ASSERT_TRUE(gui::SetRealKeyState(VK_SHIFT, false, w));
            EXPECT_EQ(call.a, 25);
            EXPECT_EQ(call.b, 38);
            shiftSeen = ZUL_Mouse.shift == 1;
        }
        EXPECT_TRUE(shiftSeen);
    });
}

}  // namespace

namespace {

// Keys of the image window that reach the point input or the run control:
// Ctrl+R starts the clipping's rectangle input, during which keys are
// ignored; Esc and X, forwarded to the control window, end the program.
TEST(ImageKeys, CtrlRStartsTheClippingInput)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "keys", 200, 160, 100, 300, 200), 0);
        HWND w = Slot(3).hwnd;
        gui::RealKey(w, 'R', VK_CONTROL);
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 1 && ZUL_PointInput.image == 3; }));
        EXPECT_TRUE(WaitStatus("Click the first point"));
        // Ignored while it waits: a second Ctrl+R and the zoom key.
        gui::RealKey(w, 'R', VK_CONTROL);
        gui::RealKey(w, VK_ADD, VK_CONTROL);
        ASSERT_TRUE(gui::WaitRealInputHandled(w));
        EXPECT_EQ(Slot(3).zoom, 100);
        PressAtPixel(3, 10, 10, MOUSEEVENTF_RIGHTDOWN);
        ASSERT_TRUE(gui::WaitFor([] { return ZUL_PointInput.active == 0; }));
        EXPECT_TRUE(WaitStatus(DepthStatus()));
        EXPECT_EQ(ImageSlotUsed(4), 0) << "a cancelled clipping makes no image";
        // Keys work again afterwards.
        gui::RealKey(w, VK_ADD, VK_CONTROL);
        EXPECT_TRUE(gui::WaitFor([] { return ImageSlotUsed(3) && Slot(3).zoom > 100; }));
    });
}

class ImageExitKeys : public testing::TestWithParam<UINT> {};

TEST_P(ImageExitKeys, EndTheProgramThroughTheControlWindow)
{
    int code = gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(3, "exit", 200, 160, 100, 300, 200), 0);
        gui::RealKey(Slot(3).hwnd, GetParam());
        EXPECT_TRUE(gui::WaitFor([] { return QuitState.load() != 0; }));
    });
    EXPECT_EQ(code, 0);
}

INSTANTIATE_TEST_SUITE_P(EscapeAndX, ImageExitKeys, testing::Values(static_cast<UINT>(VK_ESCAPE), static_cast<UINT>('X')));

}  // namespace
