// Helpers shared by the input box and the button box.
#ifndef ZUL_BOXSHARED_WIN_H
#define ZUL_BOXSHARED_WIN_H

#include <windows.h>

void TrackBoxMenu(HWND owner, HMENU menu, int screenX, int screenY);
// Modal error message owned by the control window.
void ShowBoxError(const char *text, const char *title);
// A client point from a mouse message's lParam, in screen coordinates.
POINT ClientPointToScreen(HWND hwnd, LPARAM lParam);

// Window style of both boxes.
const DWORD BOX_WINDOW_STYLE = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

#endif
