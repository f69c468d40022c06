// The drawing commands of the image window's tools menu: the colour dialog,
// picking the colour from the image, lines, boxes, circles and the paint.
#include "image/commands.h"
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
static void ChangeColorCommand(HWND hwnd)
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
static void PickColorCommand(HWND hwnd)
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

static void LineCommand(int index, int command)
{
    int x0, y0, x1, y1;
    switch (command) {
    case CMD_IMAGE_DRAW_LINE:
        if (PickLine(index, &x0, &y0, &x1, &y1) != 0 || !ImageSlotUsed(index))
            return;
        DrawLine(DrawingColor, x0, y0, x1, y1);
        break;
    case CMD_IMAGE_DRAW_LINE_HORZ:
        if (PickRow(index, &x0, &y0) != 0 || !ImageSlotUsed(index))
            return;
        DrawLine(DrawingColor, 0, y0, ZUL_ImageSlots[index].width - 1, y0);
        break;
    case CMD_IMAGE_DRAW_LINE_VERT:
        if (PickColumn(index, &x0, &y0) != 0 || !ImageSlotUsed(index))
            return;
        DrawLine(DrawingColor, x0, 0, x0, ZUL_ImageSlots[index].height - 1);
        break;
    }
    RedrawCurrentImage();
}

static void BoxCommand(int index, int command)
{
    int x0, y0, x1, y1;
    if (PickRectangle(index, &x0, &y0, &x1, &y1) != 0 || !ImageSlotUsed(index))
        return;
    if (command == CMD_IMAGE_DRAW_BOX)
        DrawBox(x0, y0, x1, y1);
    else if (command == CMD_IMAGE_FILL_BOX)
        FillBox(x0, y0, x1, y1);
    else
        InvertBox(x0, y0, x1, y1);
    RedrawCurrentImage();
}

static void CircleCommand(int index, int command)
{
    int cx, cy, r;
    if (PickCircle(index, &cx, &cy, &r) != 0 || !ImageSlotUsed(index))
        return;
    if (command == CMD_IMAGE_DRAW_CIRCLE)
        DrawCircle(DrawingColor, cx, cy, r);
    else if (command == CMD_IMAGE_FILL_CIRCLE)
        FillCircle(cx, cy, r);
    else
        InvertDisc(cx, cy, r);
    RedrawCurrentImage();
}

static void PaintCommand(int index)
{
    int x, y;
    if (PickPoint(index, &x, &y) != 0 || !ImageSlotUsed(index))
        return;
    FloodFill(x, y);
    RedrawCurrentImage();
}

void DrawingToolCommand(HWND hwnd, int command)
{
    if (command == CMD_IMAGE_COLOR_CHANGE) {
        ChangeColorCommand(hwnd);
        return;
    }
    if (command == CMD_IMAGE_COLOR_PICK) {
        PickColorCommand(hwnd);
        return;
    }
    // The drawing commands make the window's image current and leave it so.
    int index = SelectImageOfWindow(hwnd);
    if (index < 0)
        return;
    switch (command) {
    case CMD_IMAGE_DRAW_LINE:
    case CMD_IMAGE_DRAW_LINE_HORZ:
    case CMD_IMAGE_DRAW_LINE_VERT:
        LineCommand(index, command);
        break;
    case CMD_IMAGE_DRAW_BOX:
    case CMD_IMAGE_FILL_BOX:
    case CMD_IMAGE_XOR_BOX:
        BoxCommand(index, command);
        break;
    case CMD_IMAGE_DRAW_CIRCLE:
    case CMD_IMAGE_FILL_CIRCLE:
    case CMD_IMAGE_XOR_CIRCLE:
        CircleCommand(index, command);
        break;
    case CMD_IMAGE_PAINT:
        PaintCommand(index);
        break;
    default:
        break;  // not a drawing command
    }
}
