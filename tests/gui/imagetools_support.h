// Helpers of the point input, drawing tool and image menu GUI tests: real
// mouse input at image pixels, pickers run on the worker, the real popup
// menus read and chosen from.
#ifndef ZUL_IMAGETOOLS_SUPPORT_H
#define ZUL_IMAGETOOLS_SUPPORT_H

#include <windows.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "image_support.h"
#include "image/imagemenus.h"
#include "app/app.h"
#include "tools/pointinput.h"
#include "tools/tools.h"

namespace tooltest {

using gui::kAt;
using imagetest::Slot;

// Screen position of image pixel (x, y) of a live image: the first client
// pixel that the zoom maps onto it.
inline POINT ScreenOfPixel(int index, int x, int y)
{
    int zoom = Slot(index).zoom;
    POINT p = {(x * zoom + 99) / 100, (y * zoom + 99) / 100};
    ClientToScreen(Slot(index).hwnd, &p);
    return p;
}

// A real mouse move onto pixel (x, y).
inline void MoveToPixel(int index, int x, int y)
{
    POINT p = ScreenOfPixel(index, x, y);
    gui::SendMouse(kAt, p.x, p.y);
}

// A real button press and release at pixel (x, y): MOUSEEVENTF_LEFTDOWN,
// MOUSEEVENTF_RIGHTDOWN or MOUSEEVENTF_MIDDLEDOWN (the release is the next
// flag up).
inline void PressAtPixel(int index, int x, int y, DWORD down = MOUSEEVENTF_LEFTDOWN)
{
    POINT p = ScreenOfPixel(index, x, y);
    gui::SendMouse(kAt, p.x, p.y);
    gui::SendMouse(kAt | down, p.x, p.y);
    gui::SendMouse(kAt | (down << 1), p.x, p.y);
}

// Moves onto pixel (x, y) of the awaited image until the point input has
// seen it there (an X server can drop a move of the cursor onto the place it
// already is, so the cursor is first nudged off it).
inline bool MoveAwaited(int index, int x, int y)
{
    for (int attempt = 0; attempt < 5; attempt++) {
        POINT p = ScreenOfPixel(index, x, y);
        gui::SendMouse(kAt, p.x + 1, p.y + 1);
        gui::SendMouse(kAt, p.x, p.y);
        if (gui::WaitFor([&] { return ZUL_PointInput.moveX == x && ZUL_PointInput.moveY == y; }, 1000))
            return true;
    }
    return false;
}

inline bool WaitStatus(const std::string &text)
{
    return gui::WaitFor([&] { return gui::StatusText() == text; });
}

inline std::string DepthStatus()
{
    return std::to_string(App.colorDepth) + "-bit color";
}

// A picker run on the worker, asynchronously: the driver moves and clicks
// while it waits.  Outputs a..d are the routine's outputs in order.
struct PickCall {
    std::atomic<int> done{0};
    int result = -99;
    int a = -1, b = -1, c = -1, d = -1;
};

enum PickerKind { POINT_PICK, ROW_PICK, COLUMN_PICK, LINE_PICK, RECTANGLE_PICK, CIRCLE_PICK, PLACEMENT_PICK };

inline int CallPicker(int kind, int image, int w, int h, PickCall *call)
{
    switch (kind) {
    case POINT_PICK: return PickPoint(image, &call->a, &call->b);
    case ROW_PICK: return PickRow(image, &call->a, &call->b);
    case COLUMN_PICK: return PickColumn(image, &call->a, &call->b);
    case LINE_PICK: return PickLine(image, &call->a, &call->b, &call->c, &call->d);
    case RECTANGLE_PICK: return PickRectangle(image, &call->a, &call->b, &call->c, &call->d);
    case CIRCLE_PICK: return PickCircle(image, &call->a, &call->b, &call->c);
    default: return PickPlacement(image, w, h, &call->a, &call->b);
    }
}

// Starts the picker and waits until it listens to the image.
inline bool StartPicker(int kind, int image, PickCall *call, int w = 0, int h = 0)
{
    gui::OnWorkerAsync([=] {
        call->result = CallPicker(kind, image, w, h, call);
        call->done = 1;
    });
    return gui::WaitFor([&] { return ZUL_PointInput.active == 1 && ZUL_PointInput.image == image; });
}

inline bool WaitPickDone(PickCall *call)
{
    return gui::WaitFor([&] { return call->done.load() == 1; });
}

// The image's pixel memory (32-bit: 4 bytes a pixel; 8-bit: padded rows).
inline std::vector<unsigned char> PixelBytes(int index)
{
    std::vector<unsigned char> bytes;
    gui::OnWorker([&] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        size_t n = s.bits == 32 ? 4u * s.width * s.height : static_cast<size_t>((s.width + 3) & ~3) * s.height;
        const unsigned char *p = s.bits == 32 ? reinterpret_cast<unsigned char *>(ZUL_Pixels32[index]) : ZUL_Pixels8[index];
        bytes.assign(p, p + n);
    });
    return bytes;
}

inline unsigned Pixel32(int index, int x, int y)
{
    unsigned v = 0;
    gui::OnWorker([&] { v = ZUL_Pixels32[index][x + y * Slot(index).width]; });
    return v;
}

// Fills a 32-bit image with a value that differs from pixel to pixel, so a
// band left behind or a pixel drawn twice shows.
inline void FillDistinct32(int index)
{
    gui::OnWorker([=] {
        const ImageSlot &s = ZUL_ImageSlots[index];
        for (int i = 0; i < s.width * s.height; i++)
            ZUL_Pixels32[index][i] = 0x00204000u + static_cast<unsigned>(i) * 37u;
    });
}

// ---- popup menus ------------------------------------------------------------

// Opens a popup menu of an image window with a real button press at pixel
// (x, y): MOUSEEVENTF_RIGHTDOWN or MOUSEEVENTF_MIDDLEDOWN, with the real Ctrl
// key held when control is true.  Returns the shown menu, nullptr if none.
// wantItems, when not 0, is the item count of the menu asked for: another
// menu (Ctrl lost on the way, see below) is closed and the press repeated.
inline HMENU OpenImageMenu(int index, DWORD button, bool control = false, int x = 1, int y = 1, int wantItems = 0)
{
    HWND w = Slot(index).hwnd;
    for (int attempt = 0; attempt < 5; attempt++) {
        gui::Activate(w);
        // The pointer goes there first: once it has moved Wine follows the X
        // server's keyboard, which never saw the injected Ctrl key, so the
        // key goes down after the move and the press itself does not move.
        MoveToPixel(index, x, y);
        gui::WaitFor([&] { POINT c; GetCursorPos(&c); POINT p = ScreenOfPixel(index, x, y); return c.x == p.x && c.y == p.y; });
        if (control)
            gui::SetRealKeyState(VK_CONTROL, true, w);
        gui::SendMouse(button);
        gui::SendMouse(button << 1);
        HMENU menu = gui::WaitMenuShown();
        if (control)
            gui::SetRealKeyState(VK_CONTROL, false, w);
        if (menu != nullptr && (wantItems == 0 || GetMenuItemCount(menu) == wantItems))
            return menu;
        if (menu != nullptr)
            gui::CloseShownMenus();
    }
    return nullptr;
}

// Chooses a command of an image's menu (the main menu opened by the right
// button, the tools menu by the middle one) with real clicks along
// positions, the whole choice made again where a click was lost.
inline bool ChooseImageMenuCommand(int index, DWORD button, const std::vector<int> &positions)
{
    return gui::ChooseFromOpenedMenu([&] { return OpenImageMenu(index, button); }, positions);
}

inline bool ChooseToolsCommand(int index, const std::vector<int> &positions)
{
    return ChooseImageMenuCommand(index, MOUSEEVENTF_MIDDLEDOWN, positions);
}

inline bool ChooseMainCommand(int index, int position)
{
    return ChooseImageMenuCommand(index, MOUSEEVENTF_RIGHTDOWN, {position});
}

// Returns once a point input has ended and the command it served has run to
// its end: the end of the input updates the status line, a call into the
// main thread during which messages sent to the worker are let in, so a
// read made as soon as the input is over can overtake the drawing.  A
// posted marker is taken only once the command has returned.
inline bool PointCommandOver()
{
    return gui::WaitFor([] { return ZUL_PointInput.active == 0; }) && gui::WorkerQueueDrained();
}

}  // namespace tooltest

#endif
