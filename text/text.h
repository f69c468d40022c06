// Internal interface of the text windows (Win32 side).
#ifndef ZUL_TEXT_H
#define ZUL_TEXT_H

#include <windows.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include "zulkan.h"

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
// text mode while logState is 1 or 2; logs are written, started, stopped,
// copied and closed under one lock of their own.
void LockTextLogs();
void UnlockTextLogs();
inline FILE *LogStream(const TextSlot &slot) { return static_cast<FILE *>(slot.logFile); }
// Appends text to the log of slot index when that window is open and logging.
void WriteTextLog(int index, const char *text, size_t length);
// Closes a stream still held by slot index (a window destroyed while its log
// was open) and marks the slot as having no log.
void DropTextLog(int index);

// Keys outside a line input, the right-click menu and the commands of a
// text window.
void OnTextWindowKey(HWND hwnd, int slot, WPARAM key);
void OnTextWindowRightClick(HWND hwnd, int slot, LPARAM lParam);
void OnTextWindowCommand(HWND hwnd, int slot, int command);

// The window-information report of the current text window and the layout
// source on the clipboard; the control window's Window Info command runs it
// once a current text window is open.
void ShowWindowInfo(void);

#endif
