// Internal interface of the text windows (Win32 side).
#ifndef ZUL_TEXT_H
#define ZUL_TEXT_H

#include <windows.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include "zulkan.h"

// The folder the text windows' logs are written to, ending in a backslash
// (set at start-up by ZUL_Run), in both encodings.
struct TextLogFolder {
    wchar_t logDirW[260];
    char logDirA[260];
};
extern TextLogFolder TextLogs;

LRESULT CALLBACK TextWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Marks all 256 text slots free (start-up).
void InitTextSlots();
// Number of the open slot whose window is hwnd, or -1.
int TextSlotOfWindow(HWND hwnd);
// The current text window's number when it is open, else -1.
int CurrentOpenTextSlot();
// First free text slot, or -1.
int FirstFreeTextSlot();
// Moves the current text window's cursor to the next line, scrolling when
// needed; 1 when it scrolled.
int NewLine();
// The same for the window of slot index (which must be open).
int NewLineOfSlot(int index);

// The one lock around the text windows' back buffers.  The worker paints,
// resizes and destroys under it; the main thread's prompts print and echo
// under it.  It also guards the slots' cursor and colour fields.
void LockTextBuffers();
void UnlockTextBuffers();

// Draws count characters into the back buffer of an open slot at (x, y) in
// its current colours and invalidates the cells they cover (cells x
// cellWidth wide).  Call with the buffers locked.
void DrawTextCells(int index, int x, int y, const wchar_t *text, int count, int cells);

// Line-input-in-progress mark: 0, or the waiting window's number + 1.
extern std::atomic<int32_t> LineInputMark;
// Input edit request: 0 none, 1 retype last line, 2 paste clipboard.
extern std::atomic<int32_t> InputEditRequest;
// Clears the mark so that a waiting ZUL_Input returns an empty line.
void CancelLineInput();
// WM_CHAR and WM_KEYDOWN of a text window while a line input waits.
void QueueTypedChar(WPARAM wParam);
void OnLineInputKey(WPARAM key);

// Text-window logs.  A slot's logFile holds a stdio stream (FILE *) opened in
// text mode while logState is 1 or 2; the one exception is a paused log
// whose file could not be reopened after a copy (logFile NULL until Start
// Log reopens it).  Logs are written, started, stopped, copied and closed
// under one lock of their own.
void LockTextLogs();
void UnlockTextLogs();
inline FILE *LogStream(const TextSlot &slot) { return static_cast<FILE *>(slot.logFile); }
// Appends text to the log of slot index when that window is open and
// logging; a text that holds a line end is flushed to the file at once.
void WriteTextLog(int index, const char *text, size_t length);
// Closes a stream still held by slot index (a window destroyed while its log
// was open) and marks the slot as having no log.
void DropTextLog(int index);

// Opens a log file of window index in the log directory with a _wfopen
// mode; NULL when it cannot be opened or its name does not fit.
FILE *OpenTextLogFile(int index, const wchar_t *mode);

// Command numbers of the text window procedure.
enum {
    CMD_TEXT_DESTROY = 1006,
    CMD_TEXT_ABOUT = 1020,
    CMD_TEXT_START_LOG = 1024,
    CMD_TEXT_STOP_LOG = 1025,
    CMD_TEXT_COMMAND = 1029,
    CMD_TEXT_COPY_LOG = 1030,
    CMD_TEXT_WINDOW_INFO = 1045,
    CMD_TEXT_SELECT = 1069,
};

// Keys outside a line input, the right-click menu and the commands of a
// text window (worker thread, from the window procedure; slot is open).
void OnTextWindowKey(HWND hwnd, int slot, WPARAM key, LPARAM lParam);
void OnTextWindowRightClick(HWND hwnd, int slot, LPARAM lParam);
void OnTextWindowCommand(HWND hwnd, int slot, int command);

// The right-click menu of slot, with the check marks of the moment; the
// caller owns it (TrackPopupAndDestroy tracks and destroys it).
HMENU BuildTextWindowMenu(int slot);

// About: selects slot and prints the version text on a line of its own in
// the window's colours (worker thread).
void ShowAboutText(int slot);

// Prints text stored in another code page than the system's into the
// current text window like ZUL_Printf: it is drawn as that code page reads
// it, and the log gets its bytes as they are.  For short fixed texts: nothing
// is printed when it does not fit the print buffer.
void PrintCodePageText(const char *text, unsigned int codePage);

// Platform calls of the logs and the report that tests replace to make them
// fail.  Each points at the real call unless a test replaced it.
struct TextPlatformCalls {
    FILE *(*openFile)(const wchar_t *name, const wchar_t *mode);
    HGLOBAL(WINAPI *globalAlloc)(UINT flags, SIZE_T bytes);
    HANDLE(WINAPI *setClipboardData)(UINT format, HANDLE data);
};
extern TextPlatformCalls TextCalls;

#endif
