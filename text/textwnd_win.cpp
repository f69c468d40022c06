// PLACEHOLDER until the text windows land: compiling definitions only.
#include "text/text.h"
#include <cstdarg>
std::atomic<int32_t> LineInputMark{0};
std::atomic<int32_t> InputEditRequest{0};
LRESULT CALLBACK TextWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
void InitTextSlots() {}
int TextSlotOfWindow(HWND) { return -1; }
int FirstFreeTextSlot() { return 0; }
int NewLine() { return 0; }
void LockTextBuffers() {}
void UnlockTextBuffers() {}
void CancelLineInput() { LineInputMark = 0; }
int ZUL_OpenTextWindow(int, int, int, int, int) { return 0; }
void ZUL_ShowTextWindow() {}
int ZUL_SelectTextWindow(int) { return 1; }
int ZUL_DestroyTextWindow(int) { return 1; }
void ZUL_Printf(const char *, ...) {}
void ZUL_ClearTextWindow() {}
void ZUL_PushTextColor(int, int) {}
void ZUL_PopTextColor() {}
void ZUL_Input(char *) {}
void ZUL_CloseLogs() {}
