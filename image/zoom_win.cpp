// Zoom, stretch mode and resize of live images, and the prompts and keys
// that reach them from the image window.
#include "image/slots.h"
#include "base/numtext.h"
#include "base/base.h"

#include <cstdlib>
#include <cstring>

static bool IsLiveSlot(int index)
{
    return ImageSlotUsed(index) != 0;
}

int ZUL_ZoomImage(int index, int zoom)
{
    if (!IsLiveSlot(index))
        return 1;
    ImageSlot &slot = ZUL_ImageSlots[index];
    // Paints that arrive while the window changes size find no image.
    SetImageSlotUsed(index, 0);
    FitResult fit;
    if (FitToScreen(slot.width, slot.height, zoom, ImageScreenLimits(slot.fitScreen), &fit) != 0) {
        SetImageSlotUsed(index, 1);
        return 2;
    }
    slot.zoom = fit.zoom;
    RECT r;
    GetWindowRect(slot.hwnd, &r);
    int outerWidth = r.right - r.left - slot.viewWidth + fit.viewW;
    int outerHeight = r.bottom - r.top - slot.viewHeight + fit.viewH;
    SetWindowPos(slot.hwnd, nullptr, 0, 0, outerWidth, outerHeight,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
    slot.viewWidth = fit.viewW;
    slot.viewHeight = fit.viewH;
    SetImageSlotUsed(index, 1);
    InvalidateRect(slot.hwnd, nullptr, FALSE);
    RefreshImageTitle(index);
    RebuildSnapRectList();
    return 0;
}

void StepImageZoom(int index, int direction)
{
    if (!IsLiveSlot(index))
        return;
    int zoom = ZUL_ImageSlots[index].zoom;
    ZUL_ZoomImage(index, direction > 0 ? ZoomStepIn(zoom) : ZoomStepOut(zoom));
}

int ZUL_GetStretchMode(int index)
{
    if (!IsLiveSlot(index))
        return 0;
    return GetStretchBltMode(ZUL_ImageSlots[index].hdcWindow);
}

int ZUL_SetStretchMode(int index, int mode)
{
    if (!IsLiveSlot(index))
        return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (mode == COLORONCOLOR || mode == HALFTONE) {
        // The two DCs always share one mode; HALFTONE needs the brush origin
        // reset after it is set.
        SetStretchBltMode(slot.hdcWindow, mode);
        SetBrushOrgEx(slot.hdcWindow, 0, 0, nullptr);
        SetStretchBltMode(slot.hdcMem, mode);
        SetBrushOrgEx(slot.hdcMem, 0, 0, nullptr);
    }
    InvalidateRect(slot.hwnd, nullptr, FALSE);
    RefreshImageTitle(index);
    return 0;
}

void ToggleImageStretchMode(int index)
{
    if (!IsLiveSlot(index))
        return;
    ZUL_SetStretchMode(index, ZUL_GetStretchMode(index) == COLORONCOLOR ? HALFTONE : COLORONCOLOR);
}

// What a resize carries over from the old window to the new one.
struct ResizeMemory {
    char *name;             // heap copy, freed after the re-creation
    int bits, left, top, zoom, stretchMode;
    RGBQUAD colors[256];
};

static bool RememberForResize(const ImageSlot &slot, ResizeMemory *m)
{
    const char *name = slot.name != nullptr ? slot.name : "";
    size_t len = strlen(name);
    m->name = static_cast<char *>(malloc(len + 1));
    if (m->name == nullptr)
        return false;
    memcpy(m->name, name, len + 1);
    RECT r;
    GetWindowRect(slot.hwnd, &r);
    m->bits = slot.bits;
    m->left = r.left;
    m->top = r.top;
    m->zoom = slot.zoom;
    m->stretchMode = GetStretchBltMode(slot.hdcWindow);
    if (slot.bits == 8)
        GetDIBColorTable(slot.hdcMem, 0, 256, m->colors);
    return true;
}

int ZUL_ResizeImage(int index, int width, int height)
{
    if (!IsLiveSlot(index))
        return 1;
    ImageSlot &slot = ZUL_ImageSlots[index];
    // The image is made again by the plain creation routine, fitted to the
    // screen like every new image (an FL image too).  Refuse a size that
    // cannot be shown before the old image is destroyed, so that a failed
    // resize leaves the image as it was.
    int fits = CheckImageFits(slot.zoom, width, height, slot.bits, 1);
    if (fits != 0)
        return fits;
    ResizeMemory m;
    if (!RememberForResize(slot, &m))
        return 3;
    ZUL_DestroyImage(index);
    int result = CreateImageSlot(m.zoom, index, m.name, m.left, m.top, width, height, m.bits, 1);
    free(m.name);
    if (result != 0)
        return result;
    if (m.bits == 8)
        SetDIBColorTable(slot.hdcMem, 0, 256, m.colors);
    ZUL_SetStretchMode(index, m.stretchMode);
    return 0;
}

// ---- prompts ---------------------------------------------------------------

// Reads one line typed into text window 0 after printing the prompt and
// converts it to an int; an empty or cancelled line gives 0.
static int ReadTypedNumber(const char *format, int index)
{
    ZUL_Printf(format, index);
    char line[256];
    line[0] = 0;
    ZUL_Input(line);
    return ReadDecimalInt(line);
}

void PromptImageZoom(int index)
{
    ZUL_OpenTextWindow(0, -1, -1, -1, -1);
    int zoom = ReadTypedNumber("[%d] Zoom(%%)=", index);
    ZUL_ZoomImage(index, zoom);
}

void PromptImageResize(int index)
{
    ZUL_OpenTextWindow(0, -1, -1, -1, -1);
    int width = ReadTypedNumber("[%d] New x-size(pixel)=", index);
    int height = ReadTypedNumber("[%d] New y-size(pixel)=", index);
    ZUL_ResizeImage(index, width, height);
}
