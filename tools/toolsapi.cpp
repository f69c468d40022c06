// The drawing primitives, the tool colours and the colour models as user
// programs call them (zulkan.h).  The primitives that take the tools' drawing
// colour implicitly are run with the caller's colour in its place, so they
// write exactly the pixels of the menus' commands, and the drawing colour is
// put back afterwards.  Platform-free.
#include "tools/tools.h"

namespace {

// Runs a primitive that draws in DrawingColor with color instead.
template <typename Draw>
void DrawInColor(int color, Draw draw)
{
    const int kept = DrawingColor;
    DrawingColor = color;
    draw();
    DrawingColor = kept;
}

} // namespace

extern "C" {

void ZUL_DrawLine(int color, int x0, int y0, int x1, int y1)
{
    DrawLine(color, x0, y0, x1, y1);
}

void ZUL_DrawBox(int color, int x0, int y0, int x1, int y1)
{
    DrawInColor(color, [=] { DrawBox(x0, y0, x1, y1); });
}

void ZUL_FillBox(int color, int x0, int y0, int x1, int y1)
{
    DrawInColor(color, [=] { FillBox(x0, y0, x1, y1); });
}

void ZUL_DrawCircle(int color, int cx, int cy, int r)
{
    DrawCircle(color, cx, cy, r);
}

void ZUL_FillCircle(int color, int cx, int cy, int r)
{
    DrawInColor(color, [=] { FillCircle(cx, cy, r); });
}

void ZUL_FloodFill(int color, int x, int y)
{
    DrawInColor(color, [=] { FloodFill(x, y); });
}

void ZUL_InvertLine(int x0, int y0, int x1, int y1)
{
    InvertLine(x0, y0, x1, y1);
}

void ZUL_InvertBox(int x0, int y0, int x1, int y1)
{
    InvertBox(x0, y0, x1, y1);
}

int ZUL_GetDrawColor(void)
{
    return DrawingColor;
}

void ZUL_SetDrawColor(int color)
{
    DrawingColor = color;
}

int ZUL_GetLabelColor(void)
{
    return LabelColor;
}

void ZUL_SetLabelColor(int color)
{
    LabelColor = color;
}

void ZUL_RgbToHsv(int color, int *hue, int *saturation, int *value)
{
    int h, s, v;
    RgbToHsv(color, &h, &s, &v);
    if (hue != nullptr) *hue = h;
    if (saturation != nullptr) *saturation = s;
    if (value != nullptr) *value = v;
}

int ZUL_HsvToRgb(int value, int saturation, int hue)
{
    return HsvToRgb(value, saturation, hue);
}

int ZUL_LumaY(int color) { return LumaY(color); }
int ZUL_ChromaCr(int color) { return ChromaCr(color); }
int ZUL_ChromaCb(int color) { return ChromaCb(color); }
int ZUL_ChromaU(int color) { return ChromaU(color); }
int ZUL_ChromaV(int color) { return ChromaV(color); }
int ZUL_ChromaI(int color) { return ChromaI(color); }
int ZUL_ChromaQ(int color) { return ChromaQ(color); }

} // extern "C"
