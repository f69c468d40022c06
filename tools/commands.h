// The image window's commands that the tools carry out: the routines of the
// command table's rows (image/commandtable_win.cpp).  Each takes the window
// that received the command and its row's argument.  Worker thread.
#ifndef ZUL_TOOLS_COMMANDS_H
#define ZUL_TOOLS_COMMANDS_H

#include <windows.h>

// Information (tools/pixelreport_win.cpp): the pixel report, the profiles of
// one row (argument: a ProfileKind, tools/profile.h) and the chroma plots.
void PixelReportCommand(HWND hwnd, int);
void ProfileCommand(HWND hwnd, int profileKind);
void ChromaRowCommand(HWND hwnd, int);
void ChromaAreaCommand(HWND hwnd, int);

// Process, Test Pattern and Clipping (tools/imageops_win.cpp).
void InvertCommand(HWND hwnd, int);
void FlipHorizontalCommand(HWND hwnd, int);
void FlipVerticalCommand(HWND hwnd, int);
void RotateCommand(HWND hwnd, int clockwise);
void ScaleCommand(HWND hwnd, int permille);
void PatternRgbCommand(HWND hwnd, int);
void PatternHsvCommand(HWND hwnd, int);
void PatternYcrcbCommand(HWND hwnd, int);
void PatternYuvCommand(HWND hwnd, int);
void PatternYiqCommand(HWND hwnd, int);
void PatternGreyCommand(HWND hwnd, int);
void ClippingCommand(HWND hwnd, int);

// Colour and drawing (tools/drawtools_win.cpp).  Boxes and circles take the
// style of the shape as their argument.
enum { SHAPE_OUTLINE, SHAPE_FILLED, SHAPE_INVERTED };
void ChangeColorCommand(HWND hwnd, int);
void PickColorCommand(HWND hwnd, int);
void DrawLineCommand(HWND hwnd, int);
void DrawRowLineCommand(HWND hwnd, int);
void DrawColumnLineCommand(HWND hwnd, int);
void BoxCommand(HWND hwnd, int style);
void CircleCommand(HWND hwnd, int style);
void PaintCommand(HWND hwnd, int);

// Text (tools/imagetext_win.cpp): the built-in font, TrueType text and the
// font dialog.
void DrawTextCommand(HWND hwnd, int);
void TrueTypeDrawCommand(HWND hwnd, int);
void FontChangeCommand(HWND hwnd, int);

#endif
