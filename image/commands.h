// Command numbers of the image window's keys and popup menus, and the
// command groups the window procedure hands them to.  Each group function
// takes the window that received the command and the command number, and
// does nothing for a number it does not own.
#ifndef ZUL_IMAGE_COMMANDS_H
#define ZUL_IMAGE_COMMANDS_H

#include <windows.h>

enum {
    CMD_IMAGE_LOAD = 1004,
    CMD_IMAGE_DESTROY = 1005,
    CMD_IMAGE_ZOOM_50 = 1007,
    CMD_IMAGE_ZOOM_100 = 1008,
    CMD_IMAGE_ZOOM_200 = 1009,
    CMD_IMAGE_SAVE = 1010,
    CMD_IMAGE_CUT = 1011,
    CMD_IMAGE_COPY = 1012,
    CMD_IMAGE_PASTE_PLACED = 1013,
    CMD_IMAGE_PASTE_ORIGIN = 1014,
    CMD_IMAGE_PIXEL = 1015,
    CMD_IMAGE_LINE_RGB = 1016,
    CMD_IMAGE_LINE_HSV = 1017,
    CMD_IMAGE_LINE_YCRCB = 1018,
    CMD_IMAGE_CLIPPING = 1019,
    CMD_IMAGE_LINE_CRCB = 1021,
    CMD_IMAGE_AREA_CRCB = 1022,
    CMD_IMAGE_COLOR_CHANGE = 1031,
    CMD_IMAGE_DRAW_LINE = 1032,
    CMD_IMAGE_DRAW_LINE_HORZ = 1034,
    CMD_IMAGE_DRAW_LINE_VERT = 1035,
    CMD_IMAGE_DRAW_BOX = 1036,
    CMD_IMAGE_FILL_BOX = 1037,
    CMD_IMAGE_XOR_BOX = 1038,
    CMD_IMAGE_DRAW_CIRCLE = 1039,
    CMD_IMAGE_FILL_CIRCLE = 1040,
    CMD_IMAGE_XOR_CIRCLE = 1041,
    CMD_IMAGE_DRAW_TEXT = 1042,
    CMD_IMAGE_PAINT = 1043,
    CMD_IMAGE_TYPED_ZOOM = 1046,
    CMD_IMAGE_TYPED_RESIZE = 1047,
    CMD_IMAGE_TRUETYPE_DRAW = 1048,
    CMD_IMAGE_FONT_CHANGE = 1049,
    CMD_IMAGE_COLOR_PICK = 1052,
    CMD_IMAGE_PATTERN_RGB = 1053,
    CMD_IMAGE_PATTERN_HSV = 1054,
    CMD_IMAGE_PATTERN_YCRCB = 1055,
    CMD_IMAGE_INVERT = 1058,
    CMD_IMAGE_FLIP_HORZ = 1059,
    CMD_IMAGE_FLIP_VERT = 1060,
    CMD_IMAGE_ROTATE_RIGHT = 1061,
    CMD_IMAGE_ROTATE_LEFT = 1062,
    CMD_IMAGE_SIZE_50 = 1063,
    CMD_IMAGE_SIZE_70 = 1064,
    CMD_IMAGE_SIZE_141 = 1065,
    CMD_IMAGE_SIZE_200 = 1066,
    CMD_IMAGE_PATTERN_YUV = 1067,
    CMD_IMAGE_PATTERN_YIQ = 1068,
    CMD_IMAGE_LINE_LUMI = 1070,
    CMD_IMAGE_PATTERN_GREY = 1071,
};

// Cut 1011, copy 1012, placed paste 1013, paste at the origin 1014
// (image/clipboard_win.cpp).
void ImageClipboardCommand(HWND hwnd, int command);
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
