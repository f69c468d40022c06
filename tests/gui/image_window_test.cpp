// The image window procedure: the fixed frame, snapping while moving, the
// keys that go to the control window, closing keys and ignored input.
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include "image_support.h"
#include "app/app.h"

using namespace imagetest;

namespace {


// ---- the window's frame -------------------------------------------------------

// One drag by the caption; true when the real Ctrl key, if asked for, was
// still held once the moving loop had ended (Wine may resynchronise the
// injected key with the X server's keyboard, which never saw it pressed).
bool DragCaptionOnce(HWND w, int left, int top, bool control)
{
    EXPECT_TRUE(gui::Activate(w));
    RECT r = gui::WindowRect(w);
    int grabX = 60, grabY = GetSystemMetrics(SM_CYFRAME) + GetSystemMetrics(SM_CYCAPTION) / 2;
    SetCursorPos(r.left + grabX, r.top + grabY);
    if (control) {
        EXPECT_TRUE(gui::SetRealKeyState(VK_CONTROL, true));
    }
    gui::SendMouse(MOUSEEVENTF_LEFTDOWN);
    for (int step = 1; step <= 8; step++) {
        int x = r.left + (left - r.left) * step / 8, y = r.top + (top - r.top) * step / 8;
        gui::SendMouse(gui::kAt, x + grabX, y + grabY);
        Sleep(10);  // lets the moving loop see separate moves
    }
    gui::SendMouse(MOUSEEVENTF_LEFTUP);
    EXPECT_TRUE(gui::WaitRealInputHandled(w));  // the moving loop has ended
    bool held = false;
    gui::OnWorker([&] { held = GetKeyState(VK_CONTROL) < 0; });
    if (control) {
        EXPECT_TRUE(gui::SetRealKeyState(VK_CONTROL, false));
    }
    return !control || held;
}

// Drags the window by its caption so that its top-left corner is proposed
// at (left, top), with or without the real Ctrl key held; a drag that lost
// the Ctrl key on the way is made again from where it started.
void DragCaptionTo(HWND w, int left, int top, bool control)
{
    RECT start = gui::WindowRect(w);
    for (int attempt = 0; attempt < 3; attempt++) {
        if (attempt > 0)
            gui::OnWorker([&] { SetWindowPos(w, nullptr, start.left, start.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
        if (DragCaptionOnce(w, left, top, control))
            return;
    }
    ADD_FAILURE() << "the Ctrl key was lost in every drag";
}

// Under Xvfb without a window manager, Wine delivers real mouse input to its
// windows only when they are not managed (registry: key
// HKCU\Software\Wine\X11 Driver, value Managed = "N").
const char kNoRealDrags[] = "real mouse drags do not reach windows in this Wine set-up (managed windows without a window manager)";

// Drags the bottom-right corner of a window by (dx, dy) with the real mouse.
void DragCornerBy(HWND w, int dx, int dy)
{
    RECT r = gui::WindowRect(w);
    gui::RealDrag(w, {r.right - 2, r.bottom - 2}, {r.right - 2 + dx, r.bottom - 2 + dy});
}

LRESULT CALLBACK PlainWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

TEST(ImageWindow, DraggingTheBorderKeepsTheSize)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "d", 300, 200, 100, 100, 100), 0);
        HWND w = Slot(0).hwnd;
        RECT start = gui::WindowRect(w);
        RECT proposed = {start.left, start.top, start.right + 150, start.bottom + 90};
        SendMessageW(w, WM_SIZING, WMSZ_BOTTOMRIGHT, reinterpret_cast<LPARAM>(&proposed));
        EXPECT_EQ(memcmp(&proposed, &start, sizeof start), 0);

        // The same real drag resizes an ordinary window with a sizing frame...
        HWND plain = nullptr;
        gui::OnWorker([&] {
            WNDCLASSW wc = {};
            wc.lpfnWndProc = PlainWindowProc;
            wc.hInstance = GetModuleHandleW(nullptr);
            wc.lpszClassName = L"zul_test_plain";
            wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
            RegisterClassW(&wc);
            plain = CreateWindowExW(0, L"zul_test_plain", L"plain", IMAGE_WINDOW_STYLE, 500, 100,
                                    start.right - start.left, start.bottom - start.top, nullptr, nullptr,
                                    wc.hInstance, nullptr);
        });
        ASSERT_NE(plain, nullptr);
        DragCornerBy(plain, 120, 80);
        RECT moved = gui::WindowRect(plain);
        gui::OnWorker([&] { DestroyWindow(plain); });
        if (moved.right - moved.left == start.right - start.left)
            GTEST_SKIP() << kNoRealDrags;
        EXPECT_EQ(moved.right - moved.left, start.right - start.left + 120);

        // ...but not an image window.
        DragCornerBy(w, 120, 80);
        RECT end = gui::WindowRect(w);
        EXPECT_EQ(memcmp(&end, &start, sizeof start), 0);
        SIZE c = gui::ClientSize(w);
        EXPECT_EQ(c.cx, 300);
        EXPECT_EQ(c.cy, 200);
    });
}

// ---- keys and commands ----------------------------------------------------------

std::atomic<int> mainRuns{0};
void CountingMain() { mainRuns++; }

TEST(ImageWindow, RunKeysGoToTheControlWindow)
{
    mainRuns = 0;
    gui::RunFramework(nullptr, CountingMain, [] {
        ASSERT_EQ(Create32(0, "keys", 200, 200, 100), 0);
        HWND w = Slot(0).hwnd;
        gui::PostKey(w, 'S');
        EXPECT_TRUE(gui::WaitFor([] { return mainRuns.load() == 1; }));
        EXPECT_TRUE(gui::WaitRunEnded());
        StopRequest = 0;
        gui::PostKey(w, 'C');
        EXPECT_TRUE(gui::WaitFor([] { return StopRequest.load() == 1; }));
    });
}

TEST(ImageWindow, CtrlQAndDestroyCommandCloseTheImage)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "q", 200, 200, 100), 0);
        ASSERT_EQ(Create32(1, "cmd", 200, 200, 100), 0);
        HWND q = Slot(0).hwnd, cmd = Slot(1).hwnd;
        gui::RealKey(q, 'Q', VK_CONTROL);
        EXPECT_TRUE(gui::WaitFor([&] { return !IsWindow(q); }));
        EXPECT_EQ(ImageSlotUsed(0), 0);
        gui::PostCommand(cmd, CMD_IMAGE_DESTROY);
        EXPECT_TRUE(gui::WaitFor([&] { return !IsWindow(cmd); }));
        EXPECT_EQ(ImageSlotUsed(1), 0);
    });
}

// Unlisted command numbers and every key while a tool waits for a point do
// nothing.
TEST(ImageWindow, IgnoredCommandsAndKeys)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "i", 300, 300, 100), 0);
        HWND w = Slot(0).hwnd;
        for (int id : {1006, 1020, 1023, 1044, 1069, 1003, 5000})
            gui::PostCommand(w, id);
        WaitUntilHandled(w, 0);
        EXPECT_TRUE(IsWindow(w));
        EXPECT_EQ(Slot(0).zoom, 100);

        gui::OnWorker([] { ZUL_PointInput.active = 1; });
        gui::PostKey(w, VK_TAB);
        gui::RealKey(w, VK_ADD, VK_CONTROL);
        ASSERT_TRUE(gui::WaitRealInputHandled(w));
        EXPECT_EQ(Slot(0).zoom, 100);
        gui::PostCommand(w, CMD_IMAGE_ZOOM_200);  // commands still work: the marker
        ASSERT_TRUE(WaitZoom(0, 200));
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_GetStretchMode(0); }), COLORONCOLOR);
        gui::OnWorker([] { ZUL_PointInput.active = 0; });
    });
}


// ---- moving -------------------------------------------------------------------

TEST(ImageWindow, MovingSnapsWithCtrlOnly)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create32(0, "still", 300, 200, 100, 700, 300), 0);
        ASSERT_EQ(Create32(1, "moving", 300, 200, 100, 100, 500), 0);
        HWND other = Slot(0).hwnd, w = Slot(1).hwnd;
        RECT o = gui::WindowRect(other);

        DragCaptionTo(w, 5, 500, false);
        if (gui::WindowRect(w).left == 100)
            GTEST_SKIP() << kNoRealDrags;
        EXPECT_EQ(gui::WindowRect(w).left, 5);  // free without Ctrl

        DragCaptionTo(w, 4, 500, true);
        EXPECT_EQ(gui::WindowRect(w).left, 0);  // onto the screen's left edge

        // Beside the other image window: left edge onto its right edge.  The
        // window is put near first: a long drag lets Wine resynchronise the
        // injected Ctrl key with the X server's keyboard.
        gui::OnWorker([&] { SetWindowPos(w, nullptr, o.right + 12, o.top + 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER); });
        DragCaptionTo(w, o.right + 5, o.top + 24, true);
        RECT r = gui::WindowRect(w);
        EXPECT_EQ(r.left, o.right);
        EXPECT_EQ(r.top, o.top + 24);  // 24 pixels apart: no vertical snap
        SIZE c = gui::ClientSize(w);
        EXPECT_EQ(c.cx, 300);
        EXPECT_EQ(c.cy, 200);
    });
}

}  // namespace
