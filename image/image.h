// Internal interface of the image windows and their slots (Win32 side).
#ifndef ZUL_IMAGE_H
#define ZUL_IMAGE_H

#include <windows.h>
#include "zulkan.h"

LRESULT CALLBACK ImageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Marks all image slots free and empties the history (start-up).
void InitImageSlots();
// Atomic read of a slot's used flag; 0 for an index outside 0..255.
int ImageSlotUsed(int index);
// The creation routine shared by the four creation functions and request 9001.
int CreateImageSlot(int zoom, int index, const char *name, int x, int y, int width, int height,
                    int bits, int fitScreen);
// Slot of a live image window, or -1; the second form also selects it.
int ImageSlotOfWindow(HWND hwnd);
int SelectImageOfWindow(HWND hwnd);
void RefreshImageTitle(int index);
// Tries the creation routine (zoom 100 at (0, 0)) on slots 0, 1, ... and
// returns the slot that succeeded, or -1.
int CreateInFirstFreeSlot(const char *name, int width, int height, int bits);

// Blits a bitmap at its own size to (0, 0) of the current image (request 9004).
void PasteBitmapIntoCurrentImage(HBITMAP bitmap);

#endif
