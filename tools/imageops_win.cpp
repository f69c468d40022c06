// The whole-image commands: test patterns, invert, flips, quarter turns,
// fixed scalings and clipping into a new image.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "image/image.h"
#include "tools/commands.h"
#include "base/base.h"
#include "tools/imageops.h"
#include "tools/patterns.h"
#include "tools/resample.h"
#include "tools/imageops_win.h"
#include "tools/pointinput.h"
#include "tools/tools.h"

// Carries out whole-image operations on numbered image slots, with thin window commands at the end
// that turn a window into a slot. In-place work goes straight to the pixel memory after a
// GdiFlush. Rotation and scaling first copy the old pixels, then resize the slot and refill it
// from the copy, so a failed allocation leaves the image untouched. Clipping creates a second slot
// and copies rows into it. Slot checks come before any use of a slot's fields, and changed images
// are invalidated or updated last so that their windows repaint.
ImageOpsPlatformCalls ImageOpsCalls = {malloc};

static void InvalidateImage(int index)
{
    if (ImageSlotUsed(index))
        InvalidateRect(ZUL_ImageSlots[index].hwnd, nullptr, FALSE);
}

// Entry i of the table is grey level i, for example 128 gives 0x808080. An 8-bit image stores the
// low byte of each drawn colour, which is the ramp's level, so that byte indexes its own grey.
void PatternGrey()
{
    const int index = ZUL_CurrentImage;
    if (ImageSlotUsed(index) && ZUL_ImageSlots[index].bits == 8) {
        int ramp[256];
        for (int i = 0; i < 256; i++)
            ramp[i] = i * 0x010101;
        ZUL_SetPalette(ramp, 256);
    }
    DrawGreyRamps();
}

// The pixel memory is written directly: pending platform drawing into it
// must be finished first.
static int InPlaceOperation(int index, int (*operation)(int))
{
    if (!ImageSlotUsed(index))
        return 1;
    GdiFlush();
    int result = operation(index);
    InvalidateImage(index);
    return result;
}

// A packed copy of a live image's pixels (words or bytes), or null when
// the memory cannot be had.
static void *CopyImagePixels(int index)
{
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const size_t element = slot.bits == 32 ? 4 : 1;
    // The block is later released with free, so a replacement allocator must return memory that
    // free accepts.
    void *copy = ImageOpsCalls.allocate(static_cast<size_t>(slot.width) * static_cast<size_t>(slot.height) * element);
    if (!copy)
        return nullptr;
    // Drawing still queued by the platform would otherwise be absent from the copy.
    GdiFlush();
    CopyWholeImage(index, copy);
    return copy;
}

int RotateImage(int index, int clockwise)
{
    if (!ImageSlotUsed(index))
        return 1;
    // The old size is saved by value because the resize changes the slot, while the copy is still
    // laid out as w by h.
    const int w = ZUL_ImageSlots[index].width, h = ZUL_ImageSlots[index].height;
    void *copy = CopyImagePixels(index);
    if (!copy)
        return 3;  // nothing changed
    int result = ZUL_ResizeImage(index, h, w);
    if (result == 0) {
        FillRotated(index, copy, w, h, clockwise);
        InvalidateImage(index);
    }
    free(copy);
    return result;
}

int ScaleImage(int index, int permille)
{
    if (!ImageSlotUsed(index))
        return 1;
    // This reference follows the slot through the resize, so size, stretch mode and colour table
    // are all read beforehand.
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const int w = slot.width, h = slot.height;
    const int averaging = ZUL_GetStretchMode(index) == HALFTONE;
    int palette[256] = {};
    if (slot.bits == 8)
        GetDIBColorTable(slot.hdcMem, 0, 256, reinterpret_cast<RGBQUAD *>(palette));
    void *copy = CopyImagePixels(index);
    if (!copy)
        return 3;  // nothing changed
    int result = ZUL_ResizeImage(index, ScaledSize(w, permille), ScaledSize(h, permille));
    if (result == 0) {
        // The new image is clear; should the work rows be missing it stays so.
        result = FillScaled(index, copy, w, h, averaging, palette);
        InvalidateImage(index);
    }
    free(copy);
    return result;
}

// The pixels of image from's rectangle at (x0, y0) of image to's size,
// whole words or bytes, into image to; the part outside from is left as it
// is.
static void CopyRectangle(int from, int x0, int y0, int to)
{
    const ImageSlot &a = ZUL_ImageSlots[from], &b = ZUL_ImageSlots[to];
    const int left = x0 < 0 ? 0 : x0, top = y0 < 0 ? 0 : y0;
    // For x0 = -2, a 5 wide target and a 10 wide source, left is 0 and right is 3: three pixels
    // land in target columns 2 to 4.
    const int right = x0 + b.width < a.width ? x0 + b.width : a.width;
    const int bottom = y0 + b.height < a.height ? y0 + b.height : a.height;
    // Without this exit a negative width would turn into a huge unsigned byte count in memcpy.
    if (left >= right || top >= bottom)
        return;
    // The source's depth decides the layout for both images, so they must have the same depth.
    const size_t pixel = a.bits == 32 ? 4 : 1;
    const size_t fromStride = a.bits == 32 ? 4 * static_cast<size_t>(a.width) : EightBitStride(a.width);
    const size_t toStride = a.bits == 32 ? 4 * static_cast<size_t>(b.width) : EightBitStride(b.width);
    const unsigned char *fromBase = a.bits == 32 ? reinterpret_cast<const unsigned char *>(ZUL_Pixels32[from]) : ZUL_Pixels8[from];
    unsigned char *toBase = a.bits == 32 ? reinterpret_cast<unsigned char *>(ZUL_Pixels32[to]) : ZUL_Pixels8[to];
    GdiFlush();
    for (int y = top; y < bottom; y++)
        memcpy(toBase + static_cast<size_t>(y - y0) * toStride + (left - x0) * pixel,
               fromBase + static_cast<size_t>(y) * fromStride + left * pixel, (right - left) * pixel);
}

int ClipImage(int source, int x0, int y0, int x1, int y1)
{
    if (!ImageSlotUsed(source) || x1 < x0 || y1 < y0)
        return 1;
    char name[512];
    snprintf(name, sizeof name, "(%d,%d)-(%d,%d)", x0, y0, x1, y1);
    // Both corners belong to the rectangle, so equal corners give a 1 by 1 image.
    const int width = x1 - x0 + 1, height = y1 - y0 + 1;
    const int bits = ZUL_ImageSlots[source].bits;
    const int clip = CreateInFirstFreeSlot(name, width, height, bits);
    if (clip < 0)
        return 2;
    const ImageSlot &from = ZUL_ImageSlots[source], &to = ZUL_ImageSlots[clip];
    // The pixels are copied as colour table indices, which show the same colours only with the
    // source's table.
    if (bits == 8) {
        RGBQUAD colors[256];
        GetDIBColorTable(from.hdcMem, 0, 256, colors);
        SetDIBColorTable(to.hdcMem, 0, 256, colors);
    }
    CopyRectangle(source, x0, y0, clip);
    ZUL_UpdateImage(clip);
    return 0;
}

// ---- Commands ----------------------------------------------------------------

static void PatternCommand(HWND hwnd, void (*pattern)())
{
    // The pattern functions take no index and draw into the current image, so the window's image
    // must be selected first.
    const int index = SelectImageOfWindow(hwnd);
    if (index < 0)
        return;
    pattern();
    GdiFlush();
    InvalidateImage(index);
}

void ClippingCommand(HWND hwnd, int)
{
    int x0, y0, x1, y1;
    const int index = ImageSlotOfWindow(hwnd);
    if (PickRectangle(index, &x0, &y0, &x1, &y1) != 0)
        return;
    ClipImage(index, x0, y0, x1, y1);
}

void PatternRgbCommand(HWND hwnd, int) { PatternCommand(hwnd, PatternRgb); }
void PatternHsvCommand(HWND hwnd, int) { PatternCommand(hwnd, PatternHsv); }
void PatternYcrcbCommand(HWND hwnd, int) { PatternCommand(hwnd, PatternYcrcb); }
void PatternYuvCommand(HWND hwnd, int) { PatternCommand(hwnd, PatternYuv); }
void PatternYiqCommand(HWND hwnd, int) { PatternCommand(hwnd, PatternYiq); }
void PatternGreyCommand(HWND hwnd, int) { PatternCommand(hwnd, PatternGrey); }

void InvertCommand(HWND hwnd, int) { InPlaceOperation(ImageSlotOfWindow(hwnd), InvertImage); }
void FlipHorizontalCommand(HWND hwnd, int) { InPlaceOperation(ImageSlotOfWindow(hwnd), FlipImageHorizontal); }
void FlipVerticalCommand(HWND hwnd, int) { InPlaceOperation(ImageSlotOfWindow(hwnd), FlipImageVertical); }
void RotateCommand(HWND hwnd, int clockwise) { RotateImage(SelectImageOfWindow(hwnd), clockwise); }
void ScaleCommand(HWND hwnd, int permille) { ScaleImage(SelectImageOfWindow(hwnd), permille); }
