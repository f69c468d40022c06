// An example program on the framework: the Sobel edges of a picture.
//
// Drop a picture on the control window (it opens as image 0) and press Start.
// Each press of "edges" writes into image 1 the pixels of image 0 whose edge
// strength is above the threshold of the input box in white, the others in
// black, and prints what it found.  "end" (or Stop) ends the run.
#include <stdlib.h>
#include <string.h>
#include "zulkan.h"
#include "edges.h"

enum { PICTURE = 0, EDGES = 1 };            // image slots
enum { BUTTON_EDGES = 0, BUTTON_END = 1 };  // buttons of the button box
enum { ITEM_THRESHOLD = 0 };                // fields of the input box

// Grey level 0..255 of a 0x00RRGGBB pixel (weights 77 + 151 + 28 = 256).
static int Grey(unsigned int color)
{
    int red = (color >> 16) & 255, green = (color >> 8) & 255, blue = color & 255;
    return (77 * red + 151 * green + 28 * blue) >> 8;
}

// Grey level of the picture at (x, y); positions outside take the nearest
// border pixel, so the border has neighbours too.
static int GreyAt(int x, int y)
{
    const ImageSlot &picture = ZUL_ImageSlots[PICTURE];
    x = x < 0 ? 0 : x >= picture.width ? picture.width - 1 : x;
    y = y < 0 ? 0 : y >= picture.height ? picture.height - 1 : y;
    return Grey(ZUL_Pixels32[PICTURE][x + y * picture.width]);
}

// Edge strength |gx| + |gy| at (x, y) with the Sobel kernels, 0..2040.
static int EdgeStrength(int x, int y)
{
    int gx = GreyAt(x + 1, y - 1) + 2 * GreyAt(x + 1, y) + GreyAt(x + 1, y + 1)
           - GreyAt(x - 1, y - 1) - 2 * GreyAt(x - 1, y) - GreyAt(x - 1, y + 1);
    int gy = GreyAt(x - 1, y + 1) + 2 * GreyAt(x, y + 1) + GreyAt(x + 1, y + 1)
           - GreyAt(x - 1, y - 1) - 2 * GreyAt(x, y - 1) - GreyAt(x + 1, y - 1);
    return abs(gx) + abs(gy);
}

// Writes the edges of the picture into image EDGES, which has its size;
// returns the number of edge pixels.
static int WriteEdges(int threshold)
{
    const int width = ZUL_ImageSlots[PICTURE].width, height = ZUL_ImageSlots[PICTURE].height;
    unsigned int *out = ZUL_Pixels32[EDGES];
    int count = 0;
    for (int y = 0; y < height; y++) {
        for (int x = 0; x < width; x++) {
            int edge = EdgeStrength(x, y) > threshold;
            out[x + y * width] = edge ? 0xFFFFFF : 0x000000;
            count += edge;
        }
    }
    ZUL_UpdateImage(EDGES);     // shows the new pixels
    return count;
}

// Opens image EDGES at the picture's size beside the picture's window (or
// over it, lower down, when the screen has no room); ZUL_OK when it is open.
// An image 1 that this program did not open is kept.
static int OpenEdgesImage()
{
    const ImageSlot &picture = ZUL_ImageSlots[PICTURE];
    const ImageSlot &edges = ZUL_ImageSlots[EDGES];
    if (edges.used && (strcmp(edges.name, "edges") != 0 || edges.bits != 32))
        return 1;
    if (edges.used && (edges.width != picture.width || edges.height != picture.height))
        ZUL_DestroyImage(EDGES);
    if (edges.used)
        return ZUL_OK;
    RECT frame = {0, 0, 0, 0};
    GetWindowRect(picture.hwnd, &frame);
    int x = frame.right, y = frame.top;
    if (x + (frame.right - frame.left) > GetSystemMetrics(SM_CXSCREEN)) {
        x = frame.left + 40;
        y = frame.top + 40;
    }
    return ZUL_CreateImage(EDGES, "edges", x, y, picture.width, picture.height, 100);
}

// One press of "edges".
static void ShowEdges()
{
    const ImageSlot &picture = ZUL_ImageSlots[PICTURE];
    if (!picture.used || picture.bits != 32) {
        ZUL_Printf("No picture in image 0: end the run, drop one on the control window, press Start.\n");
        return;
    }
    if (OpenEdgesImage() != ZUL_OK) {
        ZUL_Printf("Image 1 is taken by another picture or cannot be opened.\n");
        return;
    }
    int threshold = ZUL_GetInputBoxInt(ITEM_THRESHOLD);
    int count = WriteEdges(threshold);
    ZUL_Printf("%s: %d of %d pixels are edges above %d.\n", picture.name, count,
               picture.width * picture.height, threshold);
}

// Setup routine: called once when the framework starts.
void EdgesSetup()
{
    ZUL_OpenTextWindow(0, 0, 0, 460, 160);
    ZUL_OpenInputBox(480, 0, 1);
    ZUL_SetInputBoxTitle(ITEM_THRESHOLD, "Threshold");
    ZUL_SetInputBoxInt(ITEM_THRESHOLD, 200);
    ZUL_OpenButtonBox(480, 80, 2, 1);
    ZUL_SetButtonBoxTitle(BUTTON_EDGES, "edges");
    ZUL_SetButtonBoxTitle(BUTTON_END, "end");
    ZUL_Printf("Drop a picture on the control window and press Start.\n");
}

// Main routine: called on every Start; returns to end the run.
void EdgesMain()
{
    ZUL_ButtonPressed(BUTTON_END);      // forgets presses made between runs
    ZUL_Printf("Set the threshold, press \"edges\"; \"end\" ends the run.\n");
    while (!ZUL_StopRequested() && !ZUL_ButtonPressed(BUTTON_END)) {
        if (ZUL_ButtonPressed(BUTTON_EDGES))
            ShowEdges();
        ZUL_PumpMessages();             // the windows work only while messages flow
        Sleep(10);
    }
    ZUL_Printf("Run ended.\n");
}
