// Helpers shared by the input box and the button box.
#ifndef ZUL_BOXSHARED_WIN_H
#define ZUL_BOXSHARED_WIN_H

#include <windows.h>

// Modal error message owned by the control window.
void ShowBoxError(const char *text, const char *title);

// Window style of both boxes.
const DWORD BOX_WINDOW_STYLE = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

#endif
