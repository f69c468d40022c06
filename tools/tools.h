// Internal interface of the image tools: single-pixel access to the current
// image, the pen position, the colour models and the drawing primitives.
// Platform-free: everything here works on the public image tables and runs on
// the worker thread, which owns the image slots.
#ifndef ZUL_TOOLS_H
#define ZUL_TOOLS_H

#include "zulkan.h"

// ---- Tool state (whole process) ------------------------------------------

// Colour word used by DrawBox, FillBox, FillCircle and FloodFill and by the
// drawing commands; 0xFFFFFF at start.  On an 8-bit image its low byte is
// written.
extern int DrawingColor;

// Colour word of the built-in 8 x 14 font's pixels; 0 at start.  Set by the
// colour dialog, "Draw Text" and the profile labels.
extern int LabelColor;

// End point of the last tracked drawing call (ZUL_PutPixel, InvertPixel,
// DrawLine, InvertLine); (0, 0) at start.  Not tied to an image and set even
// when the point lies outside.
extern int PenX;
extern int PenY;

// ---- Pixel access to the current image -----------------------------------
// A position is inside when 0 <= x < width and 0 <= y < height.  When the
// current image number is 256 or more or its slot is free, every position is
// outside.  Writes outside are dropped.

// ZUL_PutPixel (public) is this plus moving the pen to (x, y).
void PutPixelUntracked(int x, int y, int color);
// Pixel value, or -1 outside (0xFFFFFFFF words of 32-bit images read as -1
// too; the flood fill tests the position itself).
int ProbePixel(int x, int y);
// 32-bit: XOR 0x00FFFFFF (top byte kept); 8-bit: every bit of the byte.
// InvertPixel also moves the pen to (x, y).
void InvertPixel(int x, int y);
void InvertPixelUntracked(int x, int y);

// 1 when the current image is a live slot, with its size in *width and
// *height; 0 (and 0 x 0) otherwise.
int CurrentImageSize(int *width, int *height);

// Sets every byte of the image's pixel memory to 0, row padding included.
// Does not redraw the window.  0 cleared, 1 index outside 0..255 or free slot.
int ClearImagePixels(int image);

// ---- Colour models ---------------------------------------------------------
// R, G and B are bits 16..23, 8..15 and 0..7 of the colour word; the top byte
// is ignored.  Divisions truncate toward zero.

// V = max, S = max - min (not divided by max), H in 0..359.
void RgbToHsv(int color, int *hue, int *saturation, int *value);
int HueOf(int color);
int SaturationOf(int color);
int ValueOf(int color);
// Inverse of RgbToHsv with the same S convention; unclamped.
int HsvToRgb(int value, int saturation, int hue);

// Luminance and chroma with coefficients scaled by 65536.
int LumaY(int color);       // 0..255
int ChromaCr(int color);    // -127..128
int ChromaCb(int color);    // -127..128
int ChromaU(int color);     // -110..111
int ChromaV(int color);     // -156..157
int ChromaI(int color);     // -151..152
int ChromaQ(int color);     // -126..127

// ---- Drawing primitives ------------------------------------------------------
// All draw into the current image through the pixel operations above, clip
// pixel by pixel and do not redraw the window.

// Both end points included; the pen is set to (x1, y1) first.
void DrawLine(int color, int x0, int y0, int x1, int y1);
void InvertLine(int x0, int y0, int x1, int y1);
// Rectangles; corners in any order.  DrawBox and FillBox use DrawingColor.
void DrawBox(int x0, int y0, int x1, int y1);
void FillBox(int x0, int y0, int x1, int y1);
void InvertBox(int x0, int y0, int x1, int y1);
// Rubber-band outline: every frame pixel inverted once.
void InvertFrame(int x0, int y0, int x1, int y1);
// Circles of radius r around (cx, cy).  FillCircle uses DrawingColor.
void DrawCircle(int color, int cx, int cy, int r);
void InvertCircle(int cx, int cy, int r);
void FillCircle(int cx, int cy, int r);
void InvertDisc(int cx, int cy, int r);

// 4-connected fill in DrawingColor from (x, y) by horizontal runs, with a
// fixed stack of FLOOD_FILL_SEEDS pending seeds; seeds beyond it are dropped
// and what is reachable only through them stays unfilled.
enum { FLOOD_FILL_SEEDS = 4000 };
void FloodFill(int x, int y);

#endif
