// The composer's two user routines and the framework calls behind its core:
// the public ZUL_ functions, plus the plain Win32 calls a user program makes
// on an image slot's window (its position) and the performance counter.
#include <windows.h>

#include "composer/composer.h"
#include "composer/run.h"
#include "zulkan.h"

namespace {

// Connects the composer's core to Win32 and the ZUL_ framework. Both entry points fill the shared
// ComposerCalls table and then start the core's setup or main routine, so neither relies on the
// other having filled it. The small adapters stand in the table where a Win32 call, a fixed format
// string or a change of result is needed; the other entries point straight at ZUL_ functions.
void PrintText(const char *text) { ZUL_Printf("%s", text); }

int OpenTextWindowCall(int index, int x, int y, int width, int height)
{
    return ZUL_OpenTextWindow(index, x, y, width, height);
}

int ImageWindowPosition(int index, int *x, int *y)
{
    // The index is not checked here, so the caller must pass a valid slot. Without a window the
    // result is 1 and x and y stay as they were.
    HWND hwnd = ZUL_ImageSlots[index].hwnd;
    RECT rect;
    if (!hwnd || !GetWindowRect(hwnd, &rect)) return 1;
    *x = rect.left;
    *y = rect.top;
    return 0;
}

void MoveImageWindow(int index, int x, int y)
{
    HWND hwnd = ZUL_ImageSlots[index].hwnd;
    // The two zeros for the size are ignored because of SWP_NOSIZE; the other flags keep the
    // stacking order and the active window.
    if (hwnd) SetWindowPos(hwnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int ImageFitsInSlot(int index, int width, int height)
{
    // An unused slot has no zoom of its own, so 10 is assumed for the work slot and 100 for the
    // others.
    int zoom = index == WORK_SLOT ? 10 : 100;
    if (index >= 0 && index < ZUL_MAX_IMAGES && ZUL_ImageSlots[index].used) zoom = ZUL_ImageSlots[index].zoom;
    return ZUL_CheckImageSize(width, height, 32, zoom, 0) == 0;
}

long long PerformanceCounter()
{
    LARGE_INTEGER counter;
    QueryPerformanceCounter(&counter);
    return counter.QuadPart;
}

long long PerformanceFrequency()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // Never 0, so a caller can divide by it.
    return frequency.QuadPart > 0 ? frequency.QuadPart : 1;
}

void UseFrameworkCalls()
{
    ComposerHost &h = ComposerCalls;
    h.openTextWindow = OpenTextWindowCall;
    h.openButtonBox = ZUL_OpenButtonBox;
    h.setButtonBoxTitle = ZUL_SetButtonBoxTitle;
    h.openInputBox = ZUL_OpenInputBox;
    h.setInputBoxTitle = ZUL_SetInputBoxTitle;
    h.setInputBoxInt = ZUL_SetInputBoxInt;
    h.setInputBoxDouble = ZUL_SetInputBoxDouble;
    h.getInputBoxInt = ZUL_GetInputBoxInt;
    h.getInputBoxDouble = ZUL_GetInputBoxDouble;
    h.buttonPressed = ZUL_ButtonPressed;
    h.print = PrintText;
    h.clearTextWindow = ZUL_ClearTextWindow;
    h.pause = ZUL_PauseCp932;   // the composer's one message is Japanese, stored in code page 932
    h.createImage = ZUL_CreateImage;
    h.destroyImage = ZUL_DestroyImage;
    h.selectImage = ZUL_SelectImage;
    h.updateImage = ZUL_UpdateImage;
    h.resizeImage = ZUL_ResizeImage;
    h.saveImage = ZUL_SaveImage;
    h.windowPosition = ImageWindowPosition;
    h.moveWindow = MoveImageWindow;
    h.imageFits = ImageFitsInSlot;
    h.pumpMessages = ZUL_PumpMessages;
    h.stopRequested = ZUL_StopRequested;
    h.performanceCounter = PerformanceCounter;
    h.performanceFrequency = PerformanceFrequency;
}

} // namespace

void ComposerSetup()
{
    UseFrameworkCalls();
    RunComposerSetup();
}

void ComposerMain()
{
    UseFrameworkCalls();
    RunComposerMain();
}
