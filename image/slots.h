// Internal interface of the image slots, their display and zoom, and the
// image window procedure (Win32 side).  The declarations other modules rely
// on are in image/image.h.
#ifndef ZUL_IMAGE_SLOTS_H
#define ZUL_IMAGE_SLOTS_H

#include "image/image.h"
#include "image/fit.h"
#include "image/commands.h"

// Platform calls that tests can make fail (the pixel section that cannot be
// allocated).  Each entry points at the real call unless a test replaced it.
struct ImagePlatformCalls {
    HBITMAP(WINAPI *createDIBSection)(HDC, const BITMAPINFO *, UINT, void **, HANDLE, DWORD);
};
extern ImagePlatformCalls ImageCalls;

// Window style of every image window: visible, caption, system menu and a
// sizing frame that the window procedure keeps from changing the size.
const DWORD IMAGE_WINDOW_STYLE = WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME;

// Atomic write of a slot's used flag (index in 0..255).
void SetImageSlotUsed(int index, int used);
// Limits for a slot's fitScreen value: 1 fitted to the screen, else free.
ScreenLimits ImageScreenLimits(int fitScreen);
// 0 when a bits-deep width x height image can be shown at the requested zoom
// within the limits of fitScreen and its pixels can be addressed, else the
// creation result it would give (2 no zoom fits, 3 too many bytes).
int CheckImageFits(int zoom, int width, int height, int bits, int fitScreen);

// One zoom step of a live image, in (+1) or out (-1).
void StepImageZoom(int index, int direction);
// Tab: COLORONCOLOR <-> HALFTONE.
void ToggleImageStretchMode(int index);
// The typed zoom and typed resize prompts in text window 0.
void PromptImageZoom(int index);
void PromptImageResize(int index);

#endif
