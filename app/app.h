// The application, the top layer: the request mailbox and the worker loop,
// the exit sequence, drops and the control window with its commands, and the
// reports that span every kind of window (the command console, Window Info).
// It may use every layer below; none of them includes this.  Win32 side only.
#ifndef ZUL_SHELL_APP_H
#define ZUL_SHELL_APP_H

#include "base/base.h"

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

// Control-window commands and drops under way on the main thread.  The
// worker begins no run while one is, so a Start that arrives while a drop or
// a paste is still filling its image waits until that has finished.
extern std::atomic<int32_t> ControlCommandsUnderWay;
// Brackets one control-window command or drop (main thread; they may nest,
// since a command waiting for the worker dispatches further messages).
void BeginControlCommand();
void EndControlCommand();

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

// Dropped files on the control window (main thread).
void DropFilesOnControlWindow(HDROP drop);

// The command console in the current text window: "Cmd>", one line, one
// command (worker thread).
void RunCommandConsole();

// The window-information report in text window slot (which becomes
// current) and its layout source on the clipboard (worker thread).
void ReportWindowInfo(int slot);

// The control window's Window Info (main thread): makes sure a text window
// is open (text window 0 through the mailbox when the current one is not)
// and posts the report command to the current text window.  Called on the
// worker thread it opens text window 0 directly instead.
void ShowWindowInfo(void);

// Test hook: the control window's procedure, for the harness' class checks.
LRESULT CALLBACK ControlWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

#endif
