// Helpers of the clipboard and control-window command tests: DIB blocks put
// on and read from the real clipboard, the control window's popup menu
// opened by real right clicks, and real Ctrl keys.
#ifndef ZUL_CONTROL_SUPPORT_H
#define ZUL_CONTROL_SUPPORT_H

#include <windows.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cstring>
#include <memory>
#include <string>
#include <vector>
#include "imagetools_support.h"
#include "boxes_support.h"
#include "app/app.h"
#include "text/text.h"

namespace controltest {

using Bytes = std::vector<unsigned char>;

inline void Put32(Bytes &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

inline uint32_t Get32(const Bytes &b, size_t at)
{
    return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24;
}

inline uint16_t Get16(const Bytes &b, size_t at)
{
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

// A 40-byte info header as another program would write it.
inline Bytes DibHeader(int32_t width, int32_t height, uint16_t bits, uint32_t compression = 0, uint32_t used = 0,
                       uint32_t size = 40)
{
    Bytes b(40, 0);
    Put32(b, 0, size);
    Put32(b, 4, static_cast<uint32_t>(width));
    Put32(b, 8, static_cast<uint32_t>(height));
    b[12] = 1;
    b[14] = static_cast<unsigned char>(bits);
    Put32(b, 16, compression);
    Put32(b, 32, used);
    return b;
}

// The colour of pixel (x, y) of the test pictures: every pixel differs and
// red and blue differ, so swaps, flips and row shear show.
inline unsigned PictureColor(int x, int y)
{
    return (static_cast<unsigned>(x * 7 + 10) << 16) | (static_cast<unsigned>(y * 11 + 3) << 8) |
           static_cast<unsigned>((x + y) * 5 + 1);
}

// A bottom-up 24-bit DIB of PictureColor.
inline Bytes PictureDib(int width, int height)
{
    Bytes b = DibHeader(width, height, 24);
    size_t row = (3 * static_cast<size_t>(width) + 3) / 4 * 4;
    b.resize(40 + row * height, 0);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            unsigned c = PictureColor(x, y);
            size_t at = 40 + row * (height - 1 - y) + 3 * x;
            b[at] = static_cast<unsigned char>(c);
            b[at + 1] = static_cast<unsigned char>(c >> 8);
            b[at + 2] = static_cast<unsigned char>(c >> 16);
        }
    return b;
}

// Replaces the clipboard's content with the block as CF_DIB, allocated at
// exactly its size.
inline bool PutDibOnClipboard(const Bytes &block)
{
    return gui::PutClipboardData(CF_DIB, block.data(), block.size());
}

// The clipboard's CF_DIB block (empty when there is none).
inline Bytes ClipboardDib()
{
    Bytes b;
    if (!gui::WaitFor([] { return OpenClipboard(nullptr) != 0; }))
        return b;
    HANDLE data = GetClipboardData(CF_DIB);
    if (data != nullptr) {
        const unsigned char *p = static_cast<const unsigned char *>(GlobalLock(data));
        if (p != nullptr) {
            b.assign(p, p + GlobalSize(data));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return b;
}

// A real Ctrl+key in a window, waited for until its thread has taken it and
// handled what it posted (the posted command goes before a later Tab).
inline void CtrlKeyInImage(int index, UINT key)
{
    HWND w = imagetest::Slot(index).hwnd;
    gui::RealKey(w, key, VK_CONTROL);
    ASSERT_TRUE(gui::WaitRealInputHandled(w));
    imagetest::WaitUntilHandled(w, index);
}

// ---- control window ----------------------------------------------------------

// A real right button press at a screen point.
inline void RightPressAt(POINT p)
{
    gui::SendMouse(gui::kAt, p.x, p.y);
    gui::SendMouse(gui::kAt | MOUSEEVENTF_RIGHTDOWN, p.x, p.y);
    gui::SendMouse(gui::kAt | MOUSEEVENTF_RIGHTUP, p.x, p.y);
}

// The middle of the control window's client area, or of its caption.
inline POINT ControlPoint(bool caption)
{
    HWND control = gui::ControlWindow();
    RECT client = gui::ClientRect(control);
    RECT window = gui::WindowRect(control);
    if (!caption)
        return {(client.left + client.right) / 2, (client.top + client.bottom) / 2};
    MENUBARINFO bar = {};
    bar.cbSize = sizeof bar;
    GetMenuBarInfo(control, OBJID_MENU, 0, &bar);
    int captionBottom = bar.rcBar.top > window.top ? bar.rcBar.top : client.top;
    return {(window.left + window.right) / 2, (window.top + GetSystemMetrics(SM_CYFRAME) + captionBottom) / 2};
}

// Opens the control window's popup menu by a real right click; the shown
// menu or nullptr.
inline HMENU OpenControlMenu(bool caption = false)
{
    HWND control = gui::ControlWindow();
    for (int attempt = 0; attempt < 3; attempt++) {
        gui::Activate(control);
        RightPressAt(ControlPoint(caption));
        HMENU menu = gui::WaitMenuShown();
        if (menu != nullptr)
            return menu;
    }
    return nullptr;
}

// Positions of the control menu's items.
enum {
    POS_PASTE = 0, POS_START = 2, POS_STOP = 3, POS_EXIT = 4, POS_IMAGE_WINDOW = 6, POS_TEXT_WINDOW = 7,
    POS_INPUT_BOX = 8, POS_BUTTON_BOX = 9, POS_WINDOW_INFO = 11
};

// Chooses an item of the control window's menu with real clicks (again
// where a click was lost).
inline bool ChooseControlItem(int position)
{
    return gui::ChooseFromOpenedMenu([] { return OpenControlMenu(); }, {position});
}

// Returns once the control-window commands posted so far have run to their
// end, with every request they waited for (a paste that tries slot after
// slot keeps dispatching messages while it does).
inline bool ControlCommandsFinished()
{
    return gui::MainQueueDrained() && gui::WaitFor([] { return ControlCommandsUnderWay.load() == 0; });
}

// A real Ctrl+key on the control window, taken and its posted command run
// (for commands that return without waiting).
inline void CtrlKeyInControlWindow(UINT key)
{
    gui::RealKey(gui::ControlWindow(), key, VK_CONTROL);
    ASSERT_TRUE(gui::WaitRealInputHandled(gui::ControlWindow()));
    ASSERT_TRUE(gui::MainQueueDrained());
}

inline bool AcceptsDrops()
{
    return (GetWindowLongW(gui::ControlWindow(), GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0;
}

inline int UsedImageCount()
{
    int n = 0;
    for (int i = 0; i < ZUL_MAX_IMAGES; i++)
        n += ImageSlotUsed(i) ? 1 : 0;
    return n;
}

}  // namespace controltest

#endif
