// A window corner with a default asked on one axis only: the given axis is
// kept and the other takes the system's default, on the screen, for image
// windows, text windows and the re-created window of a resize.
#include <gtest/gtest.h>
#include "image_support.h"

using imagetest::Slot;

namespace {

// The default position that the system gives one axis lies on the screen
// (Wine cascades from the top-left corner; with no default it is 0).
void ExpectDefaultAxis(int value, int screenSize)
{
    EXPECT_GE(value, 0);
    EXPECT_LT(value, screenSize);
}

struct CornerCase {
    int x, y;
};

TEST(WindowPosition, OneDefaultAxisKeepsTheOther)
{
    const CornerCase cases[] = {{140, -1}, {-1, 160}, {-1, -1}, {150, 170}};
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    gui::RunFramework(nullptr, nullptr, [&] {
        int slot = 0;
        for (const CornerCase &c : cases) {
            SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
            // Image windows: -1 asks for the default.
            ASSERT_EQ(imagetest::Create32(slot, "corner", 200, 160, 100, c.x, c.y), 0);
            RECT r = gui::WindowRect(Slot(slot).hwnd);
            if (c.x == -1) ExpectDefaultAxis(r.left, cx); else EXPECT_EQ(r.left, c.x);
            if (c.y == -1) ExpectDefaultAxis(r.top, cy); else EXPECT_EQ(r.top, c.y);
            SIZE size = gui::ClientSize(Slot(slot).hwnd);
            EXPECT_EQ(size.cx, 200);
            EXPECT_EQ(size.cy, 160);

            // Text windows: any negative value asks for it.
            int tx = c.x < 0 ? -7 : c.x, ty = c.y < 0 ? -30 : c.y;
            ASSERT_EQ(gui::OnWorkerResult([&] { return ZUL_OpenTextWindow(slot, tx, ty, 200, 100); }), 0);
            r = gui::WindowRect(ZUL_TextSlots[slot].hwnd);
            if (tx < 0) ExpectDefaultAxis(r.left, cx); else EXPECT_EQ(r.left, tx);
            if (ty < 0) ExpectDefaultAxis(r.top, cy); else EXPECT_EQ(r.top, ty);
            slot++;
        }
    });
}

// A resize re-creates the window at its old corner; a top of -1 there is a
// request for the default and must not send the window off the screen.
TEST(WindowPosition, ResizeOfAWindowWhoseTopIsMinusOne)
{
    const int cy = GetSystemMetrics(SM_CYSCREEN);
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(imagetest::Create32(2, "resized", 120, 90, 100, 210, 300), 0);
        gui::OnWorker([] { SetWindowPos(Slot(2).hwnd, nullptr, 210, -1, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
        ASSERT_EQ(gui::WindowRect(Slot(2).hwnd).top, -1);
        ASSERT_EQ(gui::OnWorkerResult([] { return ZUL_ResizeImage(2, 150, 100); }), 0);
        RECT r = gui::WindowRect(Slot(2).hwnd);
        EXPECT_EQ(r.left, 210);
        ExpectDefaultAxis(r.top, cy);
        EXPECT_EQ(Slot(2).width, 150);
    });
}

}  // namespace
