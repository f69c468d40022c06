// PLACEHOLDER until the boxes land: compiling definitions only.
#include "boxes/boxes.h"
// Keeps no state and opens no window: both procedures pass each message to DefWindowProcW, the
// open, set, resize and destroy calls do nothing, and the getters answer null or 0, the same
// answers callers get while no box is open.
LRESULT CALLBACK InputBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
LRESULT CALLBACK ButtonBoxProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
HWND InputBoxWindow() { return nullptr; }
HWND ButtonBoxWindow() { return nullptr; }
void DestroyInputBox() {}
void DestroyButtonBox() {}
void ZUL_OpenInputBox(int, int, int) {}
void ZUL_SetInputBoxTitle(int, const char *) {}
void ZUL_SetInputBoxInt(int, int) {}
void ZUL_SetInputBoxDouble(int, double) {}
int ZUL_GetInputBoxInt(int) { return 0; }
double ZUL_GetInputBoxDouble(int) { return 0.0; }
void ZUL_ResizeInputBox(int, int) {}
void ZUL_OpenButtonBox(int, int, int, int) {}
void ZUL_SetButtonBoxTitle(int, const char *) {}
int ZUL_ButtonPressed(int) { return 0; }
void ZUL_ResizeButtonBox(int, int) {}
