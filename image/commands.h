// Command numbers of the image window's keys and popup menus, and the table
// of its commands that the menus, the window procedure and the tools' rows
// are built from.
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

// The menus of the image window.  MAIN is the right-button menu, TOOLS the
// tools menu (middle button, Ctrl + right button), the others its submenus;
// NONE holds the commands that only keys give.
enum ImageMenu {
    IMAGE_MENU_NONE,
    IMAGE_MENU_MAIN,
    IMAGE_MENU_TOOLS,
    IMAGE_MENU_PROCESS,
    IMAGE_MENU_INFORMATION,
    IMAGE_MENU_PATTERN,
    IMAGE_MENU_COLOR,
    IMAGE_MENU_LINE,
    IMAGE_MENU_BOX,
    IMAGE_MENU_CIRCLE,
    IMAGE_MENU_TRUETYPE,
    IMAGE_MENU_COUNT
};

// One command of the image window: its number, its menu item (label, menu
// and position there) and the routine it runs with its argument.  Positions
// of a menu that no row (or submenu) takes are separators.  depth 8 or 32
// shows the item only on images of that depth (0 on every image); the item
// of a row with checkedZoom is checked while the image is at that zoom.
struct ImageCommand {
    int id;
    const char *label;
    int menu;
    int position;
    void (*run)(HWND hwnd, int argument);
    int argument;
    int depth = 0;
    int checkedZoom = 0;
};
// A submenu item of a menu: its label and the menu it opens.
struct ImageSubmenu {
    int menu;
    int position;
    const char *label;
    int submenu;
};
// The image window's command table and its submenus (image/commandtable_win.cpp).
extern const ImageCommand ImageCommands[];
extern const int ImageCommandCount;
extern const ImageSubmenu ImageSubmenus[];
extern const int ImageSubmenuCount;

// The row of command id, or nullptr when the image window has none.
const ImageCommand *FindImageCommand(int id);
// Runs command id for the image window hwnd: 0 run; 1 the window has no
// such command, a fault that is reported (ReportFault) and otherwise
// ignored.  Worker thread.
int RunImageCommand(HWND hwnd, int id);

#endif
