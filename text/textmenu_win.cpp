// The text window's own keys, right-click menu and commands.  They are not
// built yet: the window procedure routes them here, and until they are they
// do nothing (line input keys are handled before they get here).
#include "text/text.h"

void OnTextWindowKey(HWND, int, WPARAM) {}
void OnTextWindowRightClick(HWND, int, LPARAM) {}
void OnTextWindowCommand(HWND, int, int) {}
