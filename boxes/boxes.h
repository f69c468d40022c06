// Internal interface of the input box and the button box (Win32 side).
#ifndef ZUL_BOXES_H
#define ZUL_BOXES_H

#include <windows.h>
#include "zulkan.h"

LRESULT CALLBACK InputBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK ButtonBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// The open boxes' windows, or NULL.
HWND InputBoxWindow();
HWND ButtonBoxWindow();
void DestroyInputBox();
void DestroyButtonBox();

#endif
