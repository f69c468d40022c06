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
#include "shell/shell.h"
#include "text/text.h"
#include "text_testutil.h"

namespace texttest {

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
    const DWORD at = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    for (int attempt = 0; attempt < 3; attempt++) {
        gui::Activate(text);
        gui::SendMouse(at, p.x, p.y);
        gui::SendMouse(at | MOUSEEVENTF_RIGHTDOWN, p.x, p.y);
        bool shown = gui::WaitFor([] { return gui::ShownMenuWindow() != nullptr; }, 3000);
        gui::SendMouse(at, p.x - 12, p.y - 12);
        gui::SendMouse(at | MOUSEEVENTF_RIGHTUP, p.x - 12, p.y - 12);
        if (!shown)
            continue;
        return gui::WaitRealInputHandled(text) && gui::ShownMenuWindow() != nullptr;
    }
    return false;
}

// Position of the highlighted item of a menu, -1 when none is.
inline int HighlightedPosition(HMENU menu)
{
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE;
        if (GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info) && (info.fState & MFS_HILITE))
            return i;
    }
    return -1;
}

// The highlighted position once a move under way has ended (-1 only when
// nothing has been highlighted yet).
inline int SettledHighlight(HMENU menu)
{
    int now = -1;
    gui::WaitFor([&] { return (now = HighlightedPosition(menu)) >= 0; }, 200);
    return now;
}

// Chooses the item with the command id in the menu on screen with the
// arrow keys and Enter (the menu's loop reads the worker's queue, so keys
// posted to the owner reach it); true once the menu has gone.  Each Down is
// sent once the highlight has followed the one before, and Enter only when
// the item is highlighted, so a key the loop has not taken yet never
// chooses another item.
inline bool ChooseShown(HWND owner, UINT id)
{
    HMENU menu = nullptr;
    if (gui::ShownMenuWindow(&menu) == nullptr)
        return false;
    int target = -1;
    for (int i = 0, n = GetMenuItemCount(menu); i < n; i++)
        if (GetMenuItemID(menu, i) == id)
            target = i;
    if (target < 0)
        return false;
    for (int step = 0; step < 64 && SettledHighlight(menu) != target; step++) {
        int before = SettledHighlight(menu);
        gui::PostKey(owner, VK_DOWN);
        // A move shows no highlight for a moment between the two items.
        gui::WaitFor([&] {
            int now = HighlightedPosition(menu);
            return now != before && now >= 0;
        }, 3000);
    }
    if (SettledHighlight(menu) != target)
        return false;
    gui::PostKey(owner, VK_RETURN);
    return gui::WaitFor([] { return gui::ShownMenuWindow() == nullptr; });
}

// Right click, then the item: the way a user chooses a menu command.
inline bool ChooseFromMenu(HWND text, UINT id)
{
    return RightClickMenu(text) && ChooseShown(text, id);
}

// Closes the menu on screen without choosing anything.
inline bool DismissMenu()
{
    gui::OnWorker([] { EndMenu(); });
    return gui::WaitFor([] { return gui::ShownMenuWindow() == nullptr; });
}

// Gives the test a log folder of its own under the working folder (tests
// in other lanes share that folder) and returns it with its backslash.
inline std::string UseOwnLogDir(const std::string &name)
{
    std::string dir = gui::CurrentDirectory() + "\\" + name;
    CreateDirectoryA(dir.c_str(), nullptr);
    dir += "\\";
    gui::OnWorker([&] {
        lstrcpynA(App.logDirA, dir.c_str(), 260);
        AnsiToWide(App.logDirA, App.logDirW, 260);
    });
    return dir;
}

inline std::string ReadFileBytes(const std::string &path, bool *exists = nullptr)
{
    std::string bytes;
    FILE *f = fopen(path.c_str(), "rb");
    if (exists != nullptr)
        *exists = f != nullptr;
    if (f == nullptr)
        return bytes;
    char chunk[4096];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0)
        bytes.append(chunk, n);
    fclose(f);
    return bytes;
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
    return ReadFileBytes(dir + "ZULKAN" + std::to_string(App.instanceNumber) + std::to_string(slot) + ".LOG");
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

// The clipboard's CF_TEXT; *present tells whether there was any.
inline std::string ClipboardText(bool *present = nullptr)
{
    std::string text;
    bool got = false;
    // The worker may hold the clipboard for a moment.
    if (!gui::WaitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) {
        ADD_FAILURE() << "the clipboard stayed busy";
        return text;
    }
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char *p = static_cast<const char *>(GlobalLock(data))) {
            // Up to the terminator, within the block even when it has none.
            text.assign(p, strnlen(p, GlobalSize(data)));
            got = true;
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    if (present != nullptr)
        *present = got;
    return text;
}

inline bool SetClipboardAnsi(const std::string &text)
{
    return gui::PutClipboardData(CF_TEXT, text.c_str(), text.size() + 1);
}

// Waits until the main thread has handled every message posted to its
// windows before now (posted messages are taken in order; a sent one would
// overtake them).
inline bool MainThreadCaughtUp()
{
    static std::atomic<int> done{0};
    done = 0;
    gui::OnMainAsync([] { done = 1; });
    return gui::WaitFor([] { return done.load() == 1; });
}

// Waits until the worker has handled every message posted to its windows
// before now, unless it is inside a message pump of its own.
inline bool WorkerCaughtUp()
{
    static std::atomic<int> done{0};
    done = 0;
    gui::OnWorkerAsync([] { done = 1; });
    return gui::WaitFor([] { return done.load() == 1; });
}

// Waits until the worker has written the clipboard (its sequence number has
// moved on from before) and ended the session that did it.  Reading the
// clipboard while the worker writes it would disturb that session: two
// openers without a window are not told apart.
inline bool WaitWorkerClipboard(DWORD before)
{
    return gui::WaitFor([&] { return GetClipboardSequenceNumber() != before; }) && WorkerCaughtUp();
}

// Waits for a line input in text window slot.
inline bool WaitInputIn(int slot)
{
    return gui::WaitFor([slot] { return LineInputMark.load() == slot + 1; });
}

// Types a line and Enter into the waiting input; true once it was taken.
inline bool TypeLine(HWND text, const std::wstring &line)
{
    gui::SendChars(text, line + L"\r");
    return gui::WaitFor([] { return LineInputMark.load() == 0; });
}

// Waits for a message box, returns its text and presses OK.
inline std::wstring AnswerBox(const wchar_t *title)
{
    HWND box = gui::WaitDialog(title);
    if (box == nullptr)
        return L"(no box)";
    std::wstring text = gui::DialogText(box);
    gui::PressDialogButton(box, IDOK);
    gui::WaitFor([&] { return !IsWindow(box); });
    return text;
}

}  // namespace texttest

#endif
