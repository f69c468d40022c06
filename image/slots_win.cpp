// PLACEHOLDER until the image windows land: compiling definitions only.
#include "image/image.h"
LRESULT CALLBACK ImageWindowProc(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProcW(h, m, w, l); }
void InitImageSlots() {}
int ImageSlotUsed(int) { return 0; }
int CreateImageSlot(int, int, const char *, int, int, int, int, int, int) { return 3; }
int ImageSlotOfWindow(HWND) { return -1; }
int SelectImageOfWindow(HWND) { return -1; }
void RefreshImageTitle(int) {}
int CreateInFirstFreeSlot(const char *, int, int, int) { return -1; }
void PasteBitmapIntoCurrentImage(HBITMAP) {}
int ZUL_CreateImage(int, const char *, int, int, int, int, int) { return 3; }
int ZUL_CreateImage8(int, const char *, int, int, int, int, int) { return 3; }
int ZUL_CreateImageFL(int, const char *, int, int, int, int, int) { return 3; }
int ZUL_CreateImage8FL(int, const char *, int, int, int, int, int) { return 3; }
int ZUL_DestroyImage(int) { return 1; }
int ZUL_SelectImage(int) { return 1; }
int ZUL_RestoreImage() { return 1; }
int ZUL_UpdateImage(int) { return 1; }
int ZUL_SetPalette(const int *, int) { return 1; }
int ZUL_GetPalette(int *) { return 1; }
int ZUL_ZoomImage(int, int) { return 1; }
int ZUL_GetStretchMode(int) { return 0; }
int ZUL_SetStretchMode(int, int) { return 1; }
int ZUL_ResizeImage(int, int, int) { return 1; }
