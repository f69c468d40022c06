// An example program on the framework: measuring lines in a picture.
//
// Drop a picture on the control window (it opens as image 0) and press Start.
// Click two points in the picture: the program draws the line between them,
// writes its length in pixels next to its end and prints the length and the
// mean colour along the line in HSV.  Measure as many lines as you like; a
// right click before the first point (or Stop) ends the run.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "zulkan.h"
#include "measure.h"

enum { PICTURE = 0 };                       // image slot
const int LINE_COLOR = 0xFFFF00;            // yellow line and label

// Mean colour of the picture along the line: the pixels nearest to
// length + 1 evenly spaced points from one end to the other.
static int MeanColorAlong(int x0, int y0, int x1, int y1, double length)
{
    int samples = (int)floor(length + 0.5) + 1;
    long red = 0, green = 0, blue = 0;
    for (int i = 0; i < samples; i++) {
        double t = samples > 1 ? (double)i / (samples - 1) : 0.0;
        int x = (int)floor(x0 + t * (x1 - x0) + 0.5);
        int y = (int)floor(y0 + t * (y1 - y0) + 0.5);
        int color = ZUL_GetPixel(x, y);         // the picker made image 0 current
        red += (color >> 16) & 255;
        green += (color >> 8) & 255;
        blue += color & 255;
    }
    return (int)(red / samples) << 16 | (int)(green / samples) << 8 | (int)(blue / samples);
}

// Writes text beside the end point (x, y): to its right, or to its left when
// the picture has no room there, and never above the picture's top.
static void LabelNextTo(int x, int y, const char *text)
{
    const ImageSlot &picture = ZUL_ImageSlots[PICTURE];
    int width = 8 * (int)strlen(text);          // the built-in font is 8 pixels wide
    int left = x + 6;
    if (left + width > picture.width)
        left = x - 6 - width;
    if (left < 0)
        left = 0;
    int baseline = y + 7 < 14 ? 14 : y + 7;     // glyphs cover the 14 rows above it
    ZUL_SetImageTextCursor(left, baseline);
    ZUL_SetLabelColor(LINE_COLOR);
    ZUL_ImagePrintf("%s", text);
}

// One measured line: read the colours first, then draw over them.
static void Measure(int x0, int y0, int x1, int y1)
{
    double length = sqrt((double)(x1 - x0) * (x1 - x0) + (double)(y1 - y0) * (y1 - y0));
    int hue, saturation, value;
    ZUL_RgbToHsv(MeanColorAlong(x0, y0, x1, y1, length), &hue, &saturation, &value);
    ZUL_DrawLine(LINE_COLOR, x0, y0, x1, y1);
    char label[32];
    snprintf(label, sizeof label, "%.1f px", length);
    LabelNextTo(x1, y1, label);
    ZUL_UpdateImage(PICTURE);                   // shows the line and the label
    ZUL_Printf("(%d, %d)-(%d, %d): %s, mean colour H %d S %d V %d\n", x0, y0, x1, y1, label, hue,
               saturation, value);
}

// Setup routine: called once when the framework starts.
void MeasureSetup()
{
    ZUL_OpenTextWindow(0, 0, 0, 460, 160);
    ZUL_Printf("Drop a picture on the control window and press Start.\n");
}

// Main routine: called on every Start; returns to end the run.
void MeasureMain()
{
    const ImageSlot &picture = ZUL_ImageSlots[PICTURE];
    if (!picture.used || picture.bits != 32) {
        ZUL_Printf("No picture in image 0: drop one on the control window, press Start.\n");
        return;
    }
    ZUL_Printf("Click two points in %s; a right click ends the run.\n", picture.name);
    int x0, y0, x1, y1;
    // ZUL_OK for two clicks; Stop (ZUL_PICK_STOPPED) or a right click ends the loop.
    while (ZUL_PickLine(PICTURE, &x0, &y0, &x1, &y1) == ZUL_OK)
        Measure(x0, y0, x1, y1);
    ZUL_Printf("Run ended.\n");
}
