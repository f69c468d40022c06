// PLACEHOLDER until image files land: compiling definitions only.
#include "image/image.h"
int ZUL_LoadImage(const char *, int, int) { return 2; }
int ZUL_SaveImage(int, int, int, const char *) { return 3; }
void ZUL_GetImageArea(void *, int, int, int, int) {}
void LoadImageCommand(HWND) {}
void SaveImageCommand(HWND) {}
void DropFilesOnImageWindow(HWND, HDROP) {}
void CodecStartup() {}
void CodecShutdown() {}
void CodecImageSize(const wchar_t *, int *w, int *h) { *w = *h = 0; }
