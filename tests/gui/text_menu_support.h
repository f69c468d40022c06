// Helpers of the text window menu, console, report and log tests: the popup
// menu on screen, the log folder of a test, log and clipboard contents.
#ifndef ZUL_TEXT_MENU_SUPPORT_H
#define ZUL_TEXT_MENU_SUPPORT_H

#include <windows.h>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <string>
#include <vector>
#include "harness.h"
#include "app/app.h"
#include "text/text.h"
#include "text_testutil.h"

namespace texttest {

inline HWND TextHwnd(int slot)
{
    return ZUL_TextSlots[slot].hwnd;
}

// The built menu of a text window, read on the worker without tracking it.
inline std::vector<gui::MenuEntry> BuiltMenu(int slot)
{
    std::vector<gui::MenuEntry> items;
    gui::OnWorker([&] {
        HMENU menu = BuildTextWindowMenu(slot);
        items = gui::ReadMenuItems(menu);
        DestroyMenu(menu);
    });
    return items;
}

// The items of the popup menu on screen (empty when there is none).
inline std::vector<gui::MenuEntry> ShownMenu()
{
    HMENU menu = nullptr;
    return gui::ShownMenuWindow(&menu) != nullptr ? gui::ReadMenuItems(menu) : std::vector<gui::MenuEntry>();
}

inline bool Checked(const std::vector<gui::MenuEntry> &items, UINT id)
{
    for (const gui::MenuEntry &m : items)
        if (m.id == id && !gui::IsSeparator(m))
            return (m.state & MFS_CHECKED) != 0;
    ADD_FAILURE() << "no item " << id;
    return false;
}

// A real key (with a modifier or 0) into hwnd: the window is made the
// foreground window first, asked again while the focus is still elsewhere,
// so that the key does not go to the window that had it before.
inline bool KeyInto(HWND hwnd, UINT vk, UINT modifier = 0)
{
    for (int attempt = 0; attempt < 5; attempt++) {
        if (gui::Activate(hwnd)) {
            gui::RealKey(hwnd, vk, modifier);
            return true;
        }
    }
    ADD_FAILURE() << "the window never came to the foreground";
    return false;
}

// A real right click in the middle of a text window; true when its menu
// came up and stays up.  The button is released up and to the left of the
// press, outside the menu that opens down and to the right of it, so that
// the release cannot choose an item under the pointer.  A press whose input
// the window's thread has not taken is sent again.
inline bool RightClickMenu(HWND text)
{
    RECT r;
    GetClientRect(text, &r);
    POINT p = {r.right / 2, r.bottom / 2};
    ClientToScreen(text, &p);
    for (int attempt = 0; attempt < 3; attempt++) {
        gui::Activate(text);
        gui::SendMouse(gui::kAt, p.x, p.y);
        gui::SendMouse(gui::kAt | MOUSEEVENTF_RIGHTDOWN, p.x, p.y);
        bool shown = gui::WaitFor([] { return gui::ShownMenuWindow() != nullptr; }, 3000);
        gui::SendMouse(gui::kAt, p.x - 12, p.y - 12);
        gui::SendMouse(gui::kAt | MOUSEEVENTF_RIGHTUP, p.x - 12, p.y - 12);
        if (!shown)
            continue;
        return gui::WaitRealInputHandled(text) && gui::ShownMenuWindow() != nullptr;
    }
    return false;
}

// Right click, then the item: the way a user chooses a menu command.
inline bool ChooseFromMenu(HWND text, UINT id)
{
    return RightClickMenu(text) && gui::ChooseShown(text, id);
}

// Gives the test a log folder of its own under the working folder (tests
// in other lanes share that folder) and returns it with its backslash.
inline std::string UseOwnLogDir(const std::string &name)
{
    std::string dir = gui::CurrentDirectory() + "\\" + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    dir += "\\";
    gui::OnWorker([&] {
        lstrcpynA(TextLogs.logDirA, dir.c_str(), 260);
        AnsiToWide(TextLogs.logDirA, TextLogs.logDirW, 260);
    });
    return dir;
}

// What the log of slot holds on disk after its stream is flushed.
inline std::string LogContent(const std::string &dir, int slot)
{
    gui::OnWorker([slot] {
        LockTextLogs();
        if (FILE *f = LogStream(ZUL_TextSlots[slot]))
            fflush(f);
        UnlockTextLogs();
    });
    return gui::ReadFileText(dir + "ZULKAN" + std::to_string(App.instanceNumber) + std::to_string(slot) + ".LOG");
}

// Text as a text-mode stream stores it: every line feed as CR LF.
inline std::string Crlf(const std::string &text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Waits until the log of slot holds text, its line feeds stored as CR LF.
inline bool WaitLogHolds(const std::string &dir, int slot, const std::string &text)
{
    const std::string stored = Crlf(text);
    return gui::WaitFor([&] { return LogContent(dir, slot).find(stored) != std::string::npos; });
}

// Waits until the worker has written the clipboard (its sequence number has
// moved on from before) and ended the session that did it.  Reading the
// clipboard while the worker writes it would disturb that session: two
// openers without a window are not told apart.
inline bool WaitWorkerClipboard(DWORD before)
{
    return gui::WaitFor([&] { return GetClipboardSequenceNumber() != before; }) && gui::WorkerQueueDrained();
}

// Waits for a line input in text window slot.
inline bool WaitInputIn(int slot)
{
    return gui::WaitFor([slot] { return LineInputMark.load() == slot + 1; });
}

}  // namespace texttest

#endif
