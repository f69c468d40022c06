// The shell base, the bottom layer every other one may use: process state,
// run-control flags and the stop request, locks, ANSI/UTF-16 conversion,
// menu and status helpers, message pumps, snapping and the window classes.
// It calls nothing above it; what it needs of the windows above (the boxes
// its pump routes keys to, the windows it snaps to) the application hands it
// through AppCalls.  Win32 side only.
#ifndef ZUL_SHELL_BASE_H
#define ZUL_SHELL_BASE_H

#include <windows.h>
#include <shellapi.h>
#include <atomic>
#include <cstdint>
#include "zulkan.h"
#include "base/winvalues.h"

// Window class names registered at start-up.
#define ZUL_CLASS_IMAGE L"zul_iw"
#define ZUL_CLASS_TEXT L"zul_twi"
#define ZUL_CLASS_INPUTBOX L"zul_ib"
#define ZUL_CLASS_BUTTONBOX L"zul_bb"

// Control-window command and control ids.
enum {
    CMD_START = 1001,
    CMD_EXIT = 1002,
    CMD_STOP = 1003,
    CMD_PASTE = 1026,
    CMD_IMAGE_WINDOW = 1027,
    CMD_TEXT_WINDOW = 1028,
    CMD_INPUT_BOX = 1044,
    CMD_WINDOW_INFO = 1045,
    CMD_BUTTON_BOX = 1051,
    ID_STATUS_LINE = 2001,
};

struct AppState {
    int instanceNumber;
    HINSTANCE instance;
    HWND controlWindow;
    HWND statusLine;
    HMENU menuBar;
    int colorDepth;
    double msPerTick;
    HANDLE workerThread;
    DWORD workerThreadId;
    DWORD workerExitCode;       // 0 when it ended by itself, 1 when ended at the exit
    bool workerCutOff;          // ended by TerminateThread, wherever it was
    ZUL_Routine setupRoutine;
    ZUL_Routine mainRoutine;
};
extern AppState App;

// Run-control flags shared by the two threads.
extern std::atomic<int32_t> StartRequest;
extern std::atomic<int32_t> RunActive;
extern std::atomic<int32_t> StopRequest;
extern std::atomic<int32_t> QuitState;   // 0 running, 1 quit requested, 2 worker finished
// Set when the worker overstays the exit; the worker then ends itself (exit
// code 1) at its next call of EndWorkerIfRequested, made on entry to the
// framework calls a long run keeps making: ZUL_PumpMessages and ZUL_Printf.
extern std::atomic<int32_t> WorkerEndRequest;
void EndWorkerIfRequested();

// Shared helpers (either thread).
unsigned int MillisecondClock();
void GetWindowTextAnsi(HWND hwnd, char *buffer, int capacity);
void SetWindowTextAnsi(HWND hwnd, const char *text);
void SetStatusText(const char *text);
void ShowColorDepthStatus();
void InsertMenuString(HMENU menu, int position, int state, int id, const char *text);
void InsertMenuSeparator(HMENU menu, int position);
void InsertSubmenu(HMENU menu, HMENU submenu, int position, const char *text);
// Tracks a built popup menu at a screen point for owner (the chosen command
// arrives at owner as WM_COMMAND) and destroys it afterwards; nothing for a
// null menu.  The thread of owner.
void TrackPopupAndDestroy(HWND owner, HMENU menu, int screenX, int screenY);
// A client point from a mouse message's lParam, in screen coordinates.
POINT ClientPointToScreen(HWND hwnd, LPARAM lParam);
// True while Ctrl is down in the calling thread's key state.
bool ControlKeyHeld();
// Start (S), Stop (C), Exit (X) and Escape belong to the control window:
// such a key is posted on to it as WM_KEYDOWN with lParam.  True when key was
// one of them.
bool PassRunControlKey(WPARAM key, LPARAM lParam);

// ANSI (system code page) <-> UTF-16 at the Windows calls.  Both always
// terminate and never split a double-byte character; they return the length
// written without the terminator.
int AnsiToWide(const char *text, wchar_t *out, int capacityChars);
// The same from a given code page (for texts stored in code page 932 whatever
// the system's ANSI code page is).
int CodePageToWide(unsigned int codePage, const char *text, wchar_t *out, int capacityChars);
int WideToAnsi(const wchar_t *text, char *out, int capacityBytes);
// The ANSI form of a file name or path (at most 260 characters), with the
// code page's default character for what it cannot hold, never a
// look-alike, which would name another file.  True when the form is exact:
// it converts back to the same text and fits capacityBytes.  Every drop
// loads by the ANSI form only when it is exact and by the wide name otherwise.
bool AnsiForm(const wchar_t *text, char *out, int capacityBytes);
// Length in bytes of the longest prefix of text that fits maxBytes without
// splitting a double-byte character of the system code page.
size_t AnsiFitLength(const char *text, size_t maxBytes);

// Locks shared by the two threads.  A ZulLock needs no set-up: a static one
// (all zero) initialises itself on its first use, whichever thread that is.
// Once the worker thread has had to be terminated only the main thread is
// left, so a lock the dead thread may have held is given up instead of
// blocking the exit.
struct ZulLock {
    INIT_ONCE once;
    CRITICAL_SECTION section;
};
void EnterZulLock(ZulLock *lock);
void LeaveZulLock(ZulLock *lock);
void AbandonZulLocks();

// Message pump without the dialog handling, for the main thread's waits.
void PumpThreadMessages();

// Window snapping: the list of the framework's windows, rebuilt when one
// moves, appears or goes, and the rectangle of a window dragged with Ctrl
// held shifted to catch its neighbours' edges.
void InitSnapRectList();
void RebuildSnapRectList();
void SnapMovingRect(HWND hwnd, RECT *proposed);
// The pair every framework window procedure handles: WM_MOVE rebuilds the
// list, WM_MOVING snaps.  True when msg was one of them, with the
// procedure's answer in *result.
bool HandleSnapMessage(HWND hwnd, UINT msg, LPARAM lParam, LRESULT *result);

// What the base and the window layers call in the application above them,
// set by ZUL_Run before any window exists (null entries do nothing): the
// pumps and the snap list reach the windows without knowing their kinds,
// and the text windows' menu reaches the commands that span every window.
struct AppCallbacks {
    // The modeless boxes whose keys the worker's pump routes through
    // IsDialogMessage; nullptr for a box that is not open.
    void (*listDialogBoxes)(HWND out[2]);
    // Calls add for every framework window, in snapping order.
    void (*listSnapWindows)(void (*add)(HWND));
    // The command console in the current text window (worker thread).
    void (*runCommandConsole)();
    // The Window Info report in text window slot (worker thread).
    void (*reportWindowInfo)(int slot);
};
extern AppCallbacks AppCalls;

#endif
