// GUI test harness: every TEST runs in its own Wine process and starts the real
// framework (ZUL_Run, the same entry as zulkan.exe) with a test user program.
// The test body runs on a driver thread that talks to the framework through
// real messages and reads results where a user or user program would see them.
#ifndef ZUL_HARNESS_H
#define ZUL_HARNESS_H

#include <windows.h>
#include <functional>
#include <string>
#include <vector>
#include "zulkan.h"

namespace gui {

// Starts the framework on the calling thread with the given routines (either
// may be nullptr) and runs driver on a thread of its own once the control
// window and the worker's setup are done.  When the driver returns, the
// harness chooses Exit (command 1002) and waits for the framework to end.
// Returns ZUL_Run's exit code.
int RunFramework(ZUL_Routine setup, ZUL_Routine mainRoutine, const std::function<void()> &driver);

// Runs fn on the worker thread (inside its message dispatching) and waits
// for it.  Do not use it for calls that wait for the user (ZUL_Input): use
// OnWorkerAsync, which returns at once.
void OnWorker(const std::function<void()> &fn);
void OnWorkerAsync(const std::function<void()> &fn);

// The same on the main thread (the control window's thread), e.g. for the
// mailbox writers, which only the main thread calls.
void OnMain(const std::function<void()> &fn);
void OnMainAsync(const std::function<void()> &fn);

// Waits until cond() holds or timeoutMs passes; returns cond()'s last value.
bool WaitFor(const std::function<bool()> &cond, int timeoutMs = 5000);

// Returns true once the worker has taken every message posted to it before
// the call, and so has finished a command they began: a posted marker is
// taken after them, and not while a command waits in a call to the main
// thread.  (A call sent to the worker, as OnWorker's, is let in there, and
// is taken before posted messages.)  False when it is not taken in time.
bool WorkerQueueDrained(int timeoutMs = 5000);

HWND ControlWindow();
// Top-level window of a class and/or title (either may be nullptr), any process.
HWND FindTop(const wchar_t *className, const wchar_t *title);
HWND WaitTop(const wchar_t *className, const wchar_t *title, int timeoutMs = 5000);
// A dialog or message box (class #32770) with the given title.
HWND WaitDialog(const wchar_t *title, int timeoutMs = 5000);
// All static texts of a dialog, joined with '\n'.
std::wstring DialogText(HWND dialog);
// Clicks a dialog button by its id (IDOK, IDCANCEL, ...).
void PressDialogButton(HWND dialog, int id);

std::wstring WindowText(HWND hwnd);
RECT WindowRect(HWND hwnd);
RECT ClientRect(HWND hwnd);           // client area in screen coordinates

// Posted input (no key state needed).
void PostKey(HWND hwnd, UINT vk);                 // WM_KEYDOWN + WM_KEYUP
void SendChars(HWND hwnd, const std::wstring &text);  // WM_CHAR per character
void PostCommand(HWND hwnd, int id);
// Mouse messages at client coordinates.
void ClickClient(HWND hwnd, int x, int y, UINT downMsg = WM_LBUTTONDOWN, WPARAM keys = MK_LBUTTON);

// Makes hwnd the foreground window, asking from the window's own thread
// (a third thread's request is not always honoured under Wine) and asking
// again until it is in front and stays there once the framework's threads
// have taken their pending focus events; true when it is.
bool Activate(HWND hwnd);

// Real input through SendInput, for keys that depend on Ctrl or Shift state:
// brings hwnd to the foreground first.  modifiers: VK_CONTROL, VK_SHIFT or 0.
void RealKey(HWND hwnd, UINT vk, UINT modifier = 0);
void RealText(HWND hwnd, const std::wstring &text);
// Real mouse click at client coordinates of hwnd.
void RealClick(HWND hwnd, int x, int y, bool right = false);

// One real mouse event; with MOUSEEVENTF_ABSOLUTE, (x, y) are screen pixels.
void SendMouse(DWORD flags, int x = 0, int y = 0);

// Presses (down) or releases a real key and waits until the worker thread
// (or the thread of seenBy) has seen it.  Wine may resynchronise its key
// state with the X server's (which never saw the injected key), so the input
// is repeated until the state shows; false when it never did.
bool SetRealKeyState(UINT vk, bool down, HWND seenBy = nullptr);

// True when bringForward() makes window the foreground window after the
// control window was brought forward.  Foreground changes travel through the
// X server, where the focus event of an earlier change can overtake a later
// one, so the check is made a few times: a bringForward() that does nothing
// fails them all.
bool BringsToForeground(HWND window, const std::function<void()> &bringForward);

// Waits until the thread of hwnd (which must have the keyboard focus) has
// taken every real input sent before: real input is taken in order, so a
// Shift press and release sent behind it show once it has.  Sent and posted
// messages overtake real input, so they cannot serve as this barrier.
bool WaitRealInputHandled(HWND hwnd);

// Real left-button drag in screen coordinates, in small steps so that a
// moving or sizing loop sees separate moves; hwnd is brought forward first.
// Returns once the window's thread has taken the whole drag.
void RealDrag(HWND hwnd, POINT from, POINT to);

// Saves a screenshot of a window (or the whole screen for nullptr) as PNG.
bool SaveScreenshot(HWND hwnd, const std::wstring &path);

// Clipboard helpers.
bool SetClipboardUnicode(const std::wstring &text);
// Replaces the clipboard's content with size bytes of data in format,
// waiting while another opener holds the clipboard; true when it was set.
bool PutClipboardData(UINT format, const void *data, size_t size);

// ---- Popup menus ----
// One item of a menu as GetMenuItemInfoW reports it: its whole text, command
// id, MFS_ state bits, MFT_ type bits and submenu (nullptr when none).
struct MenuEntry {
    std::wstring text;
    UINT id;
    UINT state;
    UINT type;
    HMENU submenu;
};
// The items of menu in order (any thread; empty for an invalid menu).
std::vector<MenuEntry> ReadMenuItems(HMENU menu);
bool IsSeparator(const MenuEntry &item);
// A shown popup menu window (class "#32768", any thread) whose menu is not
// in skip, and that menu in *menu when menu is not nullptr; nullptr when no
// such menu is on screen.  Pass the menus already open in skip to find the
// submenu opened from them.
HWND ShownMenuWindow(HMENU *menu = nullptr, const std::vector<HMENU> &skip = {});

// Process-level tests: path of this test program and of zulkan.exe beside it.
std::wstring TestProgramPath();
std::wstring ZulkanExePath();
// Starts a program; returns its process handle (nullptr on failure).
HANDLE StartProcess(const std::wstring &exe, const std::wstring &args = L"");
// Exit code after waiting at most timeoutMs; STILL_ACTIVE on timeout.
DWORD WaitExit(HANDLE process, int timeoutMs);

// Child programs: "gui_tests.exe --zul-child=NAME" runs the registered
// function as its whole process (for tests of exit codes and of several copies).
struct ChildRegistration {
    ChildRegistration(const char *name, int (*fn)());
};
#define ZUL_CHILD(name) \
    static int name##_child(); \
    static gui::ChildRegistration name##_registration(#name, name##_child); \
    static int name##_child()

// Path of a file under tests/data.
std::string TestDataPath(const char *name);
std::wstring Widen(const std::string &s);
// The process's current directory (ANSI).
std::string CurrentDirectory();

}  // namespace gui

#endif
