// The answer of every kind of framework window to WM_MOVING: the rectangle
// snapped while Ctrl is held, moved freely otherwise, and 0 either way.
#include <gtest/gtest.h>
#include <vector>
#include "boxes/boxes.h"
#include "harness.h"
#include "zulkan.h"

namespace {

struct Moving {
    LRESULT answer;
    RECT rect;
};

// What hwnd answers to a WM_MOVING that proposes its own rectangle with the
// left edge 3 pixels from the screen's.
Moving ProposeNearTheLeftEdge(HWND hwnd)
{
    Moving m;
    m.rect = gui::WindowRect(hwnd);
    OffsetRect(&m.rect, 3 - m.rect.left, 0);
    m.answer = SendMessageW(hwnd, WM_MOVING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&m.rect));
    return m;
}

// With Ctrl held (a real key state, seen by the window's thread from before
// the message to after it) the left edge snaps onto the screen's; without,
// it stays where it was proposed.
void ExpectAnswersZero(const std::vector<HWND> &windows, bool ctrlHeld)
{
    for (HWND hwnd : windows) {
        Moving m = {-1, {-1, -1, -1, -1}};
        if (ctrlHeld)
            EXPECT_TRUE(gui::WithRealKeyHeld(VK_CONTROL, hwnd, [&] { m = ProposeNearTheLeftEdge(hwnd); }))
                << gui::WindowText(hwnd);
        else
            m = ProposeNearTheLeftEdge(hwnd);
        EXPECT_EQ(m.answer, 0) << gui::WindowText(hwnd) << ", ctrl " << ctrlHeld;
        EXPECT_EQ(m.rect.left, ctrlHeld ? 0 : 3) << gui::WindowText(hwnd) << ", ctrl " << ctrlHeld;
    }
}

TEST(Snapping, EveryWindowAnswersZeroToWmMoving)
{
    gui::RunFramework(nullptr, nullptr, [] {
        gui::OnWorker([] {
            ZUL_CreateImage(0, "moving", 400, 300, 120, 80, 100);
            ZUL_OpenTextWindow(1, 400, 500, 300, 120);
            ZUL_OpenInputBox(900, 100, 2);
            ZUL_OpenButtonBox(900, 400, 2, 2);
        });
        std::vector<HWND> workerWindows = {ZUL_ImageSlots[0].hwnd, ZUL_TextSlots[1].hwnd, InputBoxWindow(),
                                           ButtonBoxWindow()};
        for (HWND hwnd : workerWindows)
            ASSERT_NE(hwnd, nullptr);
        HWND control = gui::ControlWindow();

        ExpectAnswersZero(workerWindows, false);
        ExpectAnswersZero({control}, false);

        ASSERT_TRUE(gui::Activate(workerWindows[0]));
        ExpectAnswersZero(workerWindows, true);

        ASSERT_TRUE(gui::Activate(control));
        ExpectAnswersZero({control}, true);
    });
}

}  // namespace
