// The "Information..." commands: the pixel report, the profile windows and
// the chroma plots of a row or a rectangle.
#include <cstdio>
#include <cstdlib>
#include "image/image.h"
#include "tools/commands.h"
#include "base/base.h"
#include "tools/imagetext.h"
#include "tools/pointinput.h"
#include "tools/profile.h"
#include "tools/tools.h"

// Pixel report (1015): the picked pixel in every colour model, printed in
// the current text window.
void PixelReportCommand(HWND hwnd, int)
{
    int x, y;
    if (PickPoint(ImageSlotOfWindow(hwnd), &x, &y) != 0)
        return;
    const int index = ZUL_CurrentImage;
    if (!ImageSlotUsed(index))
        return;
    char report[512];
    FormatPixelReport(report, sizeof report, ZUL_ImageSlots[index].bits, x, y, ZUL_GetPixel(x, y));
    ZUL_ShowTextWindow();
    ZUL_Printf("%s", report);
}

static void InvalidateImage(int index)
{
    if (ImageSlotUsed(index))
        InvalidateRect(ZUL_ImageSlots[index].hwnd, nullptr, FALSE);
}

// A row buffer of the picked image's row y (words, or bytes for an 8-bit
// image), or null when the memory cannot be had.
static void *ReadPickedRow(int y, int width)
{
    const int index = ZUL_CurrentImage;
    if (!ImageSlotUsed(index) || width <= 0)
        return nullptr;
    const size_t element = ZUL_ImageSlots[index].bits == 32 ? 4 : 1;
    void *row = calloc(static_cast<size_t>(width), element);
    if (row)
        ReadImageRow(row, y, width);
    return row;
}

// The commands read rows and areas of one depth only: the plots would
// misread the other.
static bool WindowImageHasDepth(HWND hwnd, int bits)
{
    const int index = ImageSlotOfWindow(hwnd);
    return index >= 0 && ZUL_ImageSlots[index].bits == bits;
}

// The picked row, the new window's title and the row's width; false when
// the pick was cancelled or the buffer could not be had.
static bool PickProfileRow(HWND hwnd, int bits, const char *titleFormat, char *title, size_t titleSize, void **row,
                           int *width)
{
    int x, y;
    if (!WindowImageHasDepth(hwnd, bits) || PickRow(ImageSlotOfWindow(hwnd), &x, &y) != 0)
        return false;
    const int index = ZUL_CurrentImage;
    if (!ImageSlotUsed(index))
        return false;
    snprintf(title, titleSize, titleFormat, y);
    *width = ZUL_ImageSlots[index].width;
    *row = ReadPickedRow(y, *width);
    return *row != nullptr;
}

// Line(RGB), Line(HSV), Line(YCrCb) and Line(Lumi): the curves of one row
// in a new 32-bit window 128 pixels high.
void ProfileCommand(HWND hwnd, int profileKind)
{
    const ProfileKind kind = static_cast<ProfileKind>(profileKind);
    char title[512];
    void *row;
    int width;
    if (!PickProfileRow(hwnd, kind == PROFILE_KIND_LUMINANCE ? 8 : 32, ProfileTitleFormat(kind), title, sizeof title, &row, &width))
        return;
    const int plot = CreateInFirstFreeSlot(title, width + ProfileOffset(kind), PROFILE_PLOT_HEIGHT, 32);
    if (plot >= 0) {
        DrawProfileWindow(ImageTextCursor(), kind, row, width);
        InvalidateImage(plot);
    }
    free(row);
}

// Line(CrCb) (1021): the chroma of one row in a new 256 x 256 window.
void ChromaRowCommand(HWND hwnd, int)
{
    char title[512];
    void *row;
    int width;
    if (!PickProfileRow(hwnd, 32, "CrCb(Y=%d)", title, sizeof title, &row, &width))
        return;
    const int plot = CreateInFirstFreeSlot(title, CHROMA_PLOT_SIZE, CHROMA_PLOT_SIZE, 32);
    if (plot >= 0) {
        PlotChromaRow(ImageTextCursor(), static_cast<const unsigned int *>(row), width);
        InvalidateImage(plot);
    }
    free(row);
}

// Area(CrCb) (1022): the chroma of a rectangle, one polyline per row.
void ChromaAreaCommand(HWND hwnd, int)
{
    int x0, y0, x1, y1;
    if (!WindowImageHasDepth(hwnd, 32) || PickRectangle(ImageSlotOfWindow(hwnd), &x0, &y0, &x1, &y1) != 0)
        return;
    char title[512];
    snprintf(title, sizeof title, "CrCb(%d,%d)-(%d,%d)", x0, y0, x1, y1);
    const int columns = x1 - x0 + 1, rows = y1 - y0 + 1;
    if (columns <= 0 || rows <= 0)
        return;
    unsigned int *area = static_cast<unsigned int *>(calloc(static_cast<size_t>(columns) * rows, 4));
    if (!area)
        return;
    ZUL_GetImageArea(area, x0, y0, columns, rows);
    const int plot = CreateInFirstFreeSlot(title, CHROMA_PLOT_SIZE, CHROMA_PLOT_SIZE, 32);
    if (plot >= 0) {
        PlotChromaArea(ImageTextCursor(), rows, area, columns);
        ZUL_UpdateImage(plot);
    }
    free(area);
}
