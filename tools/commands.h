// The image window's commands that the tools carry out, by group.  Each
// group function takes the window that received the command and the command
// number (image/commands.h), and does nothing for a number it does not own.
#ifndef ZUL_TOOLS_COMMANDS_H
#define ZUL_TOOLS_COMMANDS_H

#include <windows.h>

// Colour change and pick, lines, boxes, circles and paint, 1031 to 1043 and
// 1052 without 1042 (tools/drawtools_win.cpp).
void DrawingToolCommand(HWND hwnd, int command);
// Pixel report, profiles and chroma plots: 1015 to 1018, 1021, 1022, 1070
// (tools/pixelreport_win.cpp).
void InformationCommand(HWND hwnd, int command);
// Clipping 1019, test patterns, invert, flips, rotations and scalings
// (tools/imageops_win.cpp).
void ImageOperationCommand(HWND hwnd, int command);
// Text with the built-in font 1042, TrueType text 1048 and the font dialog
// 1049 (tools/imagetext_win.cpp).
void ImageTextCommand(HWND hwnd, int command);

#endif
