// The image window's two popup menus.  Each is built anew for one image by
// its own function and tracked by another, so a test can read a built menu
// without opening it.  Worker thread only.
#ifndef ZUL_IMAGEMENUS_H
#define ZUL_IMAGEMENUS_H

#include <windows.h>

// The right-button menu (clipboard, files, zoom, resize, destroy) of a live
// image, with the item of its zoom checked; nullptr when the image is not
// live or the menu cannot be made.  The caller destroys it.
HMENU BuildImageMainMenu(int index);
// The tools menu (middle button, Ctrl + right button) of a live image, with
// every submenu; the Information submenu depends on the image's depth.
// nullptr when the image is not live.  The caller destroys it.
HMENU BuildImageToolsMenu(int index);
// Opens menu at screen position (x, y) for the right button with hwnd as
// owner; the chosen item arrives at hwnd as WM_COMMAND.  Destroys the menu
// when it closes.
void TrackImageMenu(HWND hwnd, HMENU menu, int x, int y);

#endif
