// The drawing commands of the image window's tools menu: the colour dialog,
// picking the colour from the image, lines, boxes, circles and the paint.
#include "tools/commands.h"
#include "tools/drawtools.h"
#include "tools/imagetext.h"
#include "image/image.h"
#include "base/base.h"
#include <commdlg.h>
#include "tools/pointinput.h"
#include "tools/tools.h"

COLORREF CustomColors[16];

static void RedrawCurrentImage()
{
    if (ImageSlotUsed(ZUL_CurrentImage))
        InvalidateRect(ZUL_ImageSlots[ZUL_CurrentImage].hwnd, nullptr, FALSE);
}

// The colour dialog in full, starting from the drawing colour; confirmed or
// not, its colour becomes the drawing, text-tool and label colour.
void ChangeColorCommand(HWND hwnd, int)
{
    CHOOSECOLORW cc = {};
    cc.lStructSize = sizeof cc;
    cc.hwndOwner = hwnd;
    cc.rgbResult = SwapRedBlue(static_cast<unsigned>(DrawingColor) & 0xFFFFFFu);
    cc.lpCustColors = CustomColors;
    cc.Flags = CC_RGBINIT | CC_FULLOPEN;
    COLORREF start = cc.rgbResult;
    if (!ChooseColorW(&cc))
        cc.rgbResult = start;
    int color = static_cast<int>(SwapRedBlue(cc.rgbResult & 0xFFFFFFu));
    DrawingColor = color;
    ImageText.trueTypeColor = color;
    LabelColor = color;
}

// Colour-table entry of the current 8-bit image as a colour word.
static int CurrentPaletteColor(int entry)
{
    int table[256] = {};
    if (ZUL_GetPalette(table) != 0)
        return 0;
    return table[entry & 0xFF];
}

// The clicked pixel becomes the drawing colour; the text-tool colour is that
// pixel's colour (its table entry on an 8-bit image).
void PickColorCommand(HWND hwnd, int)
{
    int index = ImageSlotOfWindow(hwnd);
    int x, y;
    if (index < 0 || PickPoint(index, &x, &y) != 0 || !ImageSlotUsed(index))
        return;
    ZUL_SelectImage(index);
    int v = ZUL_GetPixel(x, y);
    DrawingColor = v;
    ImageText.trueTypeColor = ZUL_ImageSlots[index].bits == 8 ? CurrentPaletteColor(v) : v;
    ZUL_RestoreImage();
}

// The drawing commands make the window's image current and leave it so;
// -1 when the window holds no image.
static int SelectDrawingImage(HWND hwnd)
{
    return SelectImageOfWindow(hwnd);
}

void DrawLineCommand(HWND hwnd, int)
{
    int index = SelectDrawingImage(hwnd);
    int x0, y0, x1, y1;
    if (index < 0 || PickLine(index, &x0, &y0, &x1, &y1) != 0 || !ImageSlotUsed(index))
        return;
    DrawLine(DrawingColor, x0, y0, x1, y1);
    RedrawCurrentImage();
}

void DrawRowLineCommand(HWND hwnd, int)
{
    int index = SelectDrawingImage(hwnd);
    int x0, y0;
    if (index < 0 || PickRow(index, &x0, &y0) != 0 || !ImageSlotUsed(index))
        return;
    DrawLine(DrawingColor, 0, y0, ZUL_ImageSlots[index].width - 1, y0);
    RedrawCurrentImage();
}

void DrawColumnLineCommand(HWND hwnd, int)
{
    int index = SelectDrawingImage(hwnd);
    int x0, y0;
    if (index < 0 || PickColumn(index, &x0, &y0) != 0 || !ImageSlotUsed(index))
        return;
    DrawLine(DrawingColor, x0, 0, x0, ZUL_ImageSlots[index].height - 1);
    RedrawCurrentImage();
}

void BoxCommand(HWND hwnd, int style)
{
    int index = SelectDrawingImage(hwnd);
    int x0, y0, x1, y1;
    if (index < 0 || PickRectangle(index, &x0, &y0, &x1, &y1) != 0 || !ImageSlotUsed(index))
        return;
    if (style == SHAPE_OUTLINE)
        DrawBox(x0, y0, x1, y1);
    else if (style == SHAPE_FILLED)
        FillBox(x0, y0, x1, y1);
    else
        InvertBox(x0, y0, x1, y1);
    RedrawCurrentImage();
}

void CircleCommand(HWND hwnd, int style)
{
    int index = SelectDrawingImage(hwnd);
    int cx, cy, r;
    if (index < 0 || PickCircle(index, &cx, &cy, &r) != 0 || !ImageSlotUsed(index))
        return;
    if (style == SHAPE_OUTLINE)
        DrawCircle(DrawingColor, cx, cy, r);
    else if (style == SHAPE_FILLED)
        FillCircle(cx, cy, r);
    else
        InvertDisc(cx, cy, r);
    RedrawCurrentImage();
}

void PaintCommand(HWND hwnd, int)
{
    int index = SelectDrawingImage(hwnd);
    int x, y;
    if (index < 0 || PickPoint(index, &x, &y) != 0 || !ImageSlotUsed(index))
        return;
    FloodFill(x, y);
    RedrawCurrentImage();
}
