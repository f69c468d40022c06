// GUI test harness: every TEST runs in its own Wine process and starts the real
// framework (ZUL_Run, the same entry as zulkan.exe) with a test user program.
// The test body runs on a driver thread that talks to the framework through
// real messages and reads results where a user or user program would see them.
#ifndef ZUL_HARNESS_H
#define ZUL_HARNESS_H

#include <windows.h>
#include <shellapi.h>
#include <functional>
#include <ostream>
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

// fn's result, run on the worker as OnWorker runs it (-99 if it never ran).
int OnWorkerResult(const std::function<int()> &fn);

// Waits until cond() holds or timeoutMs passes; returns cond()'s last value.
bool WaitFor(const std::function<bool()> &cond, int timeoutMs = 5000);

// Returns true once the worker has taken every message posted to it before
// the call, and so has finished a command they began: a posted marker is
// taken after them, and not while a command waits in a call to the main
// thread.  (A call sent to the worker, as OnWorker's, is let in there, and
// is taken before posted messages.)  False when it is not taken in time.
bool WorkerQueueDrained(int timeoutMs = 5000);
// Waits until the worker has ended a run: the run flag is 0, and the steps
// after it (the stop request cleared, drops accepted again, the last) are
// done too.
bool WaitRunEnded();
// The same for the main thread: true once it has dispatched everything
// posted to it before the call (sent messages would overtake posted ones).
// Only for commands that do not wait dispatching messages themselves.
bool MainQueueDrained();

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
// Waits for a message box with the given title, returns its text and
// presses OK; "(no box)" when none came.
std::wstring AnswerBox(const wchar_t *title);

std::wstring WindowText(HWND hwnd);
RECT WindowRect(HWND hwnd);
RECT ClientRect(HWND hwnd);           // client area in screen coordinates
SIZE ClientSize(HWND hwnd);           // width and height of the client area
// The control window's status line as shown, without its padding.
std::string StatusText();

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
// A key with a modifier reaches the window only with the modifier held as
// the window's thread sees it (a stroke that lost it on the way is kept from
// the window and sent again); RealKey then returns once that thread has
// taken the key.
void RealKey(HWND hwnd, UINT vk, UINT modifier = 0);
void RealText(HWND hwnd, const std::wstring &text);
// Real mouse click at client coordinates of hwnd.
void RealClick(HWND hwnd, int x, int y, bool right = false);

// One real mouse event; with MOUSEEVENTF_ABSOLUTE, (x, y) are screen pixels.
void SendMouse(DWORD flags, int x = 0, int y = 0);
// The flags of a pointer move to screen pixels.
const DWORD kAt = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;

// Presses (down) or releases a real key and waits until the worker thread
// (or the thread of seenBy) has seen it.  Wine may resynchronise its key
// state with the X server's (which never saw the injected key), so the input
// is repeated until the state shows; false when it never did.
bool SetRealKeyState(UINT vk, bool down, HWND seenBy = nullptr);

// Runs action while the real key vk is held as the thread of hwnd sees it,
// then releases the key.  Wine may drop the injected key at any moment (a
// focus or pointer event from the X server resynchronises the keyboard), so
// the key is checked again after the action, and key and action are
// repeated while it was lost: action must be safe to run again.  True when
// the key was held from before the action to after it.
bool WithRealKeyHeld(UINT vk, HWND hwnd, const std::function<void()> &action);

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
bool SetClipboardAnsi(const std::string &text);
// Replaces the clipboard's content with size bytes of data in format,
// waiting while another opener holds the clipboard; true when it was set.
bool PutClipboardData(UINT format, const void *data, size_t size);
// The clipboard's CF_TEXT; *present tells whether there was any.
std::string ClipboardText(bool *present = nullptr);
// Empties the clipboard, waiting while another opener holds it.
bool EmptyTheClipboard();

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
// Waits for a shown menu not in skip and returns it (nullptr when none came).
HMENU WaitMenuShown(const std::vector<HMENU> &skip = {});
// Waits until no popup menu is shown.
bool WaitNoMenuShown();
// Closes the popup menu on screen without a choice, from the thread that
// tracks it; true once no menu is shown.
bool DismissMenu();
// Closes the shown popup menus with the real Escape key.
bool CloseShownMenus();
// Position of the highlighted item of a menu, -1 when none is.
int HighlightedPosition(HMENU menu);
// The highlighted position once a move under way has ended (-1 only when
// nothing has been highlighted yet).
int SettledHighlight(HMENU menu);
// Clicks item pos of a shown popup menu with the real mouse, once the menu
// has taken the pointer's move onto the item (it is highlighted then), so
// the press is not taken for one outside the menu.
bool ClickMenuItem(HMENU menu, int pos);
// Chooses an item of a shown menu by real clicks along positions: each but
// the last opens a submenu.  True once the last was clicked and the menus
// have gone.
bool ChooseMenuPath(HMENU menu, const std::vector<int> &positions);
// Chooses the item with the command id in the menu on screen with the arrow
// keys and Enter posted to owner (the menu's loop reads the queue of the
// owner's thread); true once the menu has gone.  Each Down is sent once the
// highlight has followed the one before, and Enter only when the item is
// highlighted, so a key the loop has not taken yet never chooses another.
bool ChooseShown(HWND owner, UINT id);
// Chooses the first item of the popup menu that owner's thread is tracking.
bool ChooseFirstMenuItem(HWND owner);

// One item as a test compares it: label ("-" for a separator, the item's
// ANSI text otherwise), id (0 for separators and submenus), state bits of
// interest.
struct MenuItem {
    std::string label;
    int id;
    bool checked;
    bool grey;
    bool operator==(const MenuItem &o) const
    {
        return label == o.label && id == o.id && checked == o.checked && grey == o.grey;
    }
};
std::ostream &operator<<(std::ostream &os, const MenuItem &m);
// The items of a menu; *submenus gets each item's submenu (or nullptr).
std::vector<MenuItem> ReadMenu(HMENU menu, std::vector<HMENU> *submenus = nullptr);

// ---- Typing into the framework's line input ----
// Waits until text window slot's line input waits, types line and Enter into
// it and returns true once the input has taken it: the input mark is 0.  The
// mark is cleared before ZUL_Input writes the line into its caller's buffer,
// so a test that reads that buffer waits for ZUL_Input to return first.
bool TypeLine(const std::wstring &line, int slot = 0);
// Types each answer at the line input it waits at, in whichever text window
// that is; the prompt's length in cells (the cursor's column while the line
// waits) goes to cells, one entry per answer.  One prompt may follow the
// other at once, so the next is told by the line the cursor is on, not by
// the input mark going to 0 in between.
bool AnswerPrompts(const std::vector<std::wstring> &answers, std::vector<int> *cells = nullptr);
// The same for one answer; *promptCells gets its prompt's length.
bool AnswerPrompt(const std::wstring &answer, int *promptCells = nullptr);

// ---- Files ----
// An HDROP as the shell builds it (wide names), for a drop in this process;
// the receiver frees it (DragFinish).
HDROP MakeDrop(const std::vector<std::wstring> &files);
// True when path names a file (not a folder).
bool FileExists(const std::string &path);
// The bytes of a file; empty when it cannot be read.
std::vector<unsigned char> ReadFileBytes(const std::string &path);
// The same bytes as a string; *exists tells whether the file could be read.
std::string ReadFileText(const std::string &path, bool *exists = nullptr);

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
