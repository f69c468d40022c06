// Internal interface of the application shell: process state, run-control
// flags, the request mailbox writers, the shared helpers and the window
// classes.  Win32 side only.
#ifndef ZUL_SHELL_H
#define ZUL_SHELL_H

#include <windows.h>
#include <shellapi.h>
#include <atomic>
#include <cstdint>
#include "zulkan.h"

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

// Request codes of the mailbox.
enum {
    REQ_CREATE_IMAGE = 9001,
    REQ_REDRAW_IMAGE = 9002,
    REQ_LOAD_IMAGE_FILE = 9003,
    REQ_PASTE_BITMAP = 9004,
    REQ_OPEN_TEXT_WINDOW = 9005,
    REQ_OPEN_INPUT_BOX = 9006,
    REQ_OPEN_BUTTON_BOX = 9007,
};

struct AppState {
    int instanceNumber;
    HINSTANCE instance;
    HWND controlWindow;
    HWND statusLine;
    HMENU menuBar;
    int colorDepth;
    double msPerTick;
    wchar_t loadDirW[260];
    char loadDirA[260];
    wchar_t saveDirW[260];
    char saveDirA[260];
    wchar_t logDirW[260];
    char logDirA[260];
    HFONT trueTypeFont;
    int trueTypeColor;          // 0x00RRGGBB
    int textCursorX, textCursorLeft, textCursorY;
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
// Control-window commands and drops under way on the main thread.  The
// worker begins no run while one is, so a Start that arrives while a drop or
// a paste is still filling its image waits until that has finished.
extern std::atomic<int32_t> ControlCommandsUnderWay;
// Brackets one control-window command or drop (main thread; they may nest,
// since a command waiting for the worker dispatches further messages).
void BeginControlCommand();
void EndControlCommand();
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
// Length in bytes of the longest prefix of text that fits maxBytes without
// splitting a double-byte character of the system code page.
size_t AnsiFitLength(const char *text, size_t maxBytes);

// Locks shared by the two threads.  Once the worker thread has had to be
// terminated only the main thread is left, so a lock the dead thread may
// have held is given up instead of blocking the exit.
struct ZulLock {
    CRITICAL_SECTION section;
};
void InitZulLock(ZulLock *lock);
void EnterZulLock(ZulLock *lock);
void LeaveZulLock(ZulLock *lock);
void AbandonZulLocks();

// Message pump without the dialog handling, for the main thread's waits.
void PumpThreadMessages();

// Mailbox writers (main thread only).  Each waits, dispatching the main
// thread's messages, until its own request has been served; when the worker
// thread has ended they give up and return -1 (results) or nothing.
int PostCreateImage(int index, const char *name, int width, int height, int bits);
void PostRedrawImage(int index);
int PostLoadImageFile(int index, const char *path);
// The same by a wide-character path, for dropped files whose path the ANSI
// code page cannot hold.
int PostLoadImageFileWide(int index, const wchar_t *path);
void PostPasteBitmap(HBITMAP bitmap);
void PostOpenTextWindow(int index);
void PostOpenInputBox(int items);
void PostOpenButtonBox(int columns, int rows);

// Worker side: serves a pending request, if any (worker thread only).
void ServePendingRequest();
DWORD WINAPI WorkerThreadMain(LPVOID);

// The exit sequence (main thread).
void RunExitSequence();

// Window snapping.
void InitSnapRectList();
void RebuildSnapRectList();
void SnapMovingRect(HWND hwnd, RECT *proposed);

// Dropped files on the control window (main thread).
void DropFilesOnControlWindow(HDROP drop);
// Draws the file at its own size to (0, 0) of the current 32-bit image, as
// request 9003 does, from a wide-character path.  0 loaded, 1 unreadable or
// of zero size, 2 no current image.  Worker thread.
int LoadWidePathIntoCurrentImage(const wchar_t *path);

// Test hook: the control window's procedure, for the harness' class checks.
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

#endif
