// PLACEHOLDER until the text window's own keys, right-click menu and
// commands land: the window procedure already routes them here.
#include "text/text.h"

void OnTextWindowKey(HWND, int, WPARAM) {}
void OnTextWindowRightClick(HWND, int, LPARAM) {}
void OnTextWindowCommand(HWND, int, int) {}
