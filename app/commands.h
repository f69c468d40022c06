// The control window's popup menu and its commands: paste, Image Window,
// Text Window, Input Box, Button Box and Window Info (main thread).
#ifndef ZUL_SHELL_COMMANDS_H
#define ZUL_SHELL_COMMANDS_H

#include <windows.h>

// A new popup menu with the control window's items; the items that start
// something are greyed (3) while a run is active or a line input waits.
// The caller destroys it (TrackPopupAndDestroy tracks and destroys it).
HMENU BuildControlMenu();
// A right click in the client area or on the frame: the menu at the cursor,
// unless a point input is active.
void OnControlWindowRightClick(HWND hwnd);

// Runs control-window command `command` if it is one of those above; false
// for any other command.  Prompting commands ask in the current text window
// (text window 0 opened first) and wait, dispatching messages, for the
// answers and the worker's requests.
bool ControlWindowCommand(HWND hwnd, int command);

#endif
