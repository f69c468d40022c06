// Internal interface of the text windows (Win32 side).
#ifndef ZUL_TEXT_H
#define ZUL_TEXT_H

#include <windows.h>
#include <atomic>
#include <cstdint>
#include "zulkan.h"

LRESULT CALLBACK TextWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Marks all 256 text slots free (start-up).
void InitTextSlots();
// Number of the open slot whose window is hwnd, or -1.
int TextSlotOfWindow(HWND hwnd);
// First free text slot, or -1.
int FirstFreeTextSlot();
// Moves the current text window's cursor to the next line, scrolling when
// needed; 1 when it scrolled.
int NewLine();

// The one lock around the text windows' back buffers.
void LockTextBuffers();
void UnlockTextBuffers();

// Line-input-in-progress mark: 0, or the waiting window's number + 1.
extern std::atomic<int32_t> LineInputMark;
// Input edit request: 0 none, 1 retype last line, 2 paste clipboard.
extern std::atomic<int32_t> InputEditRequest;
// Clears the mark so that a waiting ZUL_Input returns an empty line.
void CancelLineInput();

#endif
