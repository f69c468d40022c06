// The image window's command table: one row per command, read by the popup
// menus (image/imagemenus_win.cpp), the window procedure and the keys.
#include "image/commands.h"

#include "base/check.h"
#include "image/clipboard.h"
#include "image/files.h"
#include "image/slots.h"
#include "tools/commands.h"
#include "tools/profile.h"

// Fits the run signature of ImageCommand, so the second parameter has to be there although this
// command makes no use of it; its row passes 0. The slot is looked up from the window at the
// moment the command runs.
static void DestroyCommand(HWND hwnd, int) { ZUL_DestroyImage(ImageSlotOfWindow(hwnd)); }
// Serves three rows, with zoom coming from the row's argument in percent: 50, 100 or 200. Each of
// those rows repeats the number as checkedZoom, so the two must be changed together or the check
// mark will stand beside the wrong item.
static void ZoomCommand(HWND hwnd, int zoom) { ZUL_ZoomImage(ImageSlotOfWindow(hwnd), zoom); }

// Unlike ZoomCommand, this takes no zoom from its row: the value is asked for through
// PromptImageZoom, and the row's 0 is ignored.
static void TypedZoomCommand(HWND hwnd, int)
{
    int index = ImageSlotOfWindow(hwnd);
    // Slot 0 is a usable slot, so the test is for negative numbers and not for zero. With a
    // negative index no prompt opens and the command ends silently, yet RunImageCommand still
    // returns 0.
    if (index >= 0)
        PromptImageZoom(index);
}

// Same pattern as TypedZoomCommand, with the prompt for a new size in place of the one for a zoom.
static void TypedResizeCommand(HWND hwnd, int)
{
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        PromptImageResize(index);
}

// clang-format off
const ImageCommand ImageCommands[] = {
    // id                       label                 menu                    pos routine             argument
    {CMD_IMAGE_CUT,             "Cut\tCtrl+X",        IMAGE_MENU_MAIN,         0, CutCommand,            0},
    {CMD_IMAGE_COPY,            "Copy\tCtrl+C",       IMAGE_MENU_MAIN,         1, CopyCommand,           0},
    {CMD_IMAGE_PASTE_PLACED,    "Paste\tCtrl+V",      IMAGE_MENU_MAIN,         2, PasteCommand,          0},
    {CMD_IMAGE_LOAD,            "&Load image file",   IMAGE_MENU_MAIN,         4, LoadImageCommand,      0},
    {CMD_IMAGE_SAVE,            "&Save as",           IMAGE_MENU_MAIN,         5, SaveImageCommand,      0},
    {CMD_IMAGE_ZOOM_50,         "Zoom: 50%",          IMAGE_MENU_MAIN,         7, ZoomCommand,          50, 0,  50},
    {CMD_IMAGE_ZOOM_100,        "Zoom:100%\tCtrl+0",  IMAGE_MENU_MAIN,         8, ZoomCommand,         100, 0, 100},
    {CMD_IMAGE_ZOOM_200,        "Zoom:200%",          IMAGE_MENU_MAIN,         9, ZoomCommand,         200, 0, 200},
    {CMD_IMAGE_TYPED_ZOOM,      "&Zoom...",           IMAGE_MENU_MAIN,        10, TypedZoomCommand,      0},
    {CMD_IMAGE_TYPED_RESIZE,    "&Resize...",         IMAGE_MENU_MAIN,        12, TypedResizeCommand,    0},
    {CMD_IMAGE_DESTROY,         "&Destroy\tCtrl+Q",   IMAGE_MENU_MAIN,        13, DestroyCommand,        0},
    {CMD_IMAGE_PASTE_ORIGIN,    nullptr,              IMAGE_MENU_NONE,         0, PasteCommand,          1},

    {CMD_IMAGE_CLIPPING,        "Clipping\tCtrl+R",   IMAGE_MENU_TOOLS,        6, ClippingCommand,       0},
    {CMD_IMAGE_DRAW_TEXT,       "Draw Text",          IMAGE_MENU_TOOLS,       13, DrawTextCommand,       0},
    {CMD_IMAGE_PAINT,           "Paint",              IMAGE_MENU_TOOLS,       14, PaintCommand,          0},

    {CMD_IMAGE_INVERT,          "Invert",             IMAGE_MENU_PROCESS,      0, InvertCommand,         0},
    {CMD_IMAGE_ROTATE_RIGHT,    "R. Rotate",          IMAGE_MENU_PROCESS,      2, RotateCommand,         1},
    {CMD_IMAGE_ROTATE_LEFT,     "L. Rotate",          IMAGE_MENU_PROCESS,      3, RotateCommand,         0},
    {CMD_IMAGE_FLIP_HORZ,       "Horz. Flip",         IMAGE_MENU_PROCESS,      5, FlipHorizontalCommand, 0},
    {CMD_IMAGE_FLIP_VERT,       "Vert. Flip",         IMAGE_MENU_PROCESS,      6, FlipVerticalCommand,   0},
    {CMD_IMAGE_SIZE_50,         "Size 50.0%",         IMAGE_MENU_PROCESS,      8, ScaleCommand,        500},
    {CMD_IMAGE_SIZE_70,         "Size 70.7%",         IMAGE_MENU_PROCESS,      9, ScaleCommand,        707},
    {CMD_IMAGE_SIZE_141,        "Size 141.4%",        IMAGE_MENU_PROCESS,     10, ScaleCommand,       1414},
    {CMD_IMAGE_SIZE_200,        "Size 200.0%",        IMAGE_MENU_PROCESS,     11, ScaleCommand,       2000},

    {CMD_IMAGE_PIXEL,           "Pixel",              IMAGE_MENU_INFORMATION,  0, PixelReportCommand,    0},
    {CMD_IMAGE_LINE_RGB,        "Line(RGB)",          IMAGE_MENU_INFORMATION,  1, ProfileCommand,        PROFILE_KIND_RGB, 32},
    {CMD_IMAGE_LINE_HSV,        "Line(HSV)",          IMAGE_MENU_INFORMATION,  2, ProfileCommand,        PROFILE_KIND_HSV, 32},
    {CMD_IMAGE_LINE_YCRCB,      "Line(YCrCb)",        IMAGE_MENU_INFORMATION,  3, ProfileCommand,        PROFILE_KIND_YCRCB, 32},
    {CMD_IMAGE_LINE_CRCB,       "Line(CrCb)",         IMAGE_MENU_INFORMATION,  4, ChromaRowCommand,      0, 32},
    {CMD_IMAGE_AREA_CRCB,       "Area(CrCb)",         IMAGE_MENU_INFORMATION,  6, ChromaAreaCommand,     0, 32},
    {CMD_IMAGE_LINE_LUMI,       "Line(Lumi)",         IMAGE_MENU_INFORMATION,  1, ProfileCommand,        PROFILE_KIND_LUMINANCE, 8},

    {CMD_IMAGE_PATTERN_RGB,     "RGB",                IMAGE_MENU_PATTERN,      0, PatternRgbCommand,     0},
    {CMD_IMAGE_PATTERN_HSV,     "HSV",                IMAGE_MENU_PATTERN,      1, PatternHsvCommand,     0},
    {CMD_IMAGE_PATTERN_YCRCB,   "YCrCb",              IMAGE_MENU_PATTERN,      2, PatternYcrcbCommand,   0},
    {CMD_IMAGE_PATTERN_YUV,     "Yuv",                IMAGE_MENU_PATTERN,      3, PatternYuvCommand,     0},
    {CMD_IMAGE_PATTERN_YIQ,     "YIQ",                IMAGE_MENU_PATTERN,      4, PatternYiqCommand,     0},
    {CMD_IMAGE_PATTERN_GREY,    "Grey",               IMAGE_MENU_PATTERN,      5, PatternGreyCommand,    0},

    {CMD_IMAGE_COLOR_CHANGE,    "Change",             IMAGE_MENU_COLOR,        0, ChangeColorCommand,    0},
    {CMD_IMAGE_COLOR_PICK,      "Pick",               IMAGE_MENU_COLOR,        1, PickColorCommand,      0},
    {CMD_IMAGE_DRAW_LINE,       "Normal",             IMAGE_MENU_LINE,         0, DrawLineCommand,       0},
    {CMD_IMAGE_DRAW_LINE_HORZ,  "Horz.",              IMAGE_MENU_LINE,         1, DrawRowLineCommand,    0},
    {CMD_IMAGE_DRAW_LINE_VERT,  "Vert.",              IMAGE_MENU_LINE,         2, DrawColumnLineCommand, 0},
    {CMD_IMAGE_DRAW_BOX,        "Normal",             IMAGE_MENU_BOX,          0, BoxCommand,            SHAPE_OUTLINE},
    {CMD_IMAGE_FILL_BOX,        "Fill",               IMAGE_MENU_BOX,          1, BoxCommand,            SHAPE_FILLED},
    {CMD_IMAGE_XOR_BOX,         "Fill XOR",           IMAGE_MENU_BOX,          2, BoxCommand,            SHAPE_INVERTED},
    {CMD_IMAGE_DRAW_CIRCLE,     "Normal",             IMAGE_MENU_CIRCLE,       0, CircleCommand,         SHAPE_OUTLINE},
    {CMD_IMAGE_FILL_CIRCLE,     "Fill",               IMAGE_MENU_CIRCLE,       1, CircleCommand,         SHAPE_FILLED},
    {CMD_IMAGE_XOR_CIRCLE,      "Fill XOR",           IMAGE_MENU_CIRCLE,       2, CircleCommand,         SHAPE_INVERTED},
    {CMD_IMAGE_TRUETYPE_DRAW,   "Draw",               IMAGE_MENU_TRUETYPE,     0, TrueTypeDrawCommand,   0},
    {CMD_IMAGE_FONT_CHANGE,     "Font Change",        IMAGE_MENU_TRUETYPE,     1, FontChangeCommand,     0},
};

// Positions here share one numbering with the command rows of the same menu, so an entry must not
// take a place that a row already holds. In the tools menu the submenus take 0, 2, 4 and 8 to 12
// and the command rows 6, 13 and 14, which leaves 1, 3, 5 and 7 as separators. Moving an entry
// therefore also moves or removes a separator.
const ImageSubmenu ImageSubmenus[] = {
    {IMAGE_MENU_TOOLS,  0, "Process...",      IMAGE_MENU_PROCESS},
    {IMAGE_MENU_TOOLS,  2, "Information...",  IMAGE_MENU_INFORMATION},
    {IMAGE_MENU_TOOLS,  4, "Test Pattern...", IMAGE_MENU_PATTERN},
    {IMAGE_MENU_TOOLS,  8, "Color...",        IMAGE_MENU_COLOR},
    {IMAGE_MENU_TOOLS,  9, "Draw Line...",    IMAGE_MENU_LINE},
    {IMAGE_MENU_TOOLS, 10, "Draw Box...",     IMAGE_MENU_BOX},
    {IMAGE_MENU_TOOLS, 11, "Draw Circle...",  IMAGE_MENU_CIRCLE},
    {IMAGE_MENU_TOOLS, 12, "TrueType...",     IMAGE_MENU_TRUETYPE},
};
// clang-format on

const int ImageCommandCount = static_cast<int>(sizeof ImageCommands / sizeof ImageCommands[0]);
// The counts are taken here because the header declares both arrays without a length, so sizeof
// cannot be applied to them elsewhere. A row added to a table is counted without further edits.
// The header's extern declarations also give these constants external linkage, which a const at
// file level would otherwise lack.
const int ImageSubmenuCount = static_cast<int>(sizeof ImageSubmenus / sizeof ImageSubmenus[0]);

// A linear search in table order, so rows may be grouped by menu instead of sorted by number. The
// first match wins, which makes a second row with the same id unreachable; at present each id
// occurs once. The result points into the constant table: it stays valid for the whole run and
// must not be freed.
const ImageCommand *FindImageCommand(int id)
{
    for (int i = 0; i < ImageCommandCount; i++) {
        if (ImageCommands[i].id == id)
            return &ImageCommands[i];
    }
    // Reached for the gaps in the numbering too: 1006 and 1020, for example, have no row.
    return nullptr;
}

// The row's depth is not looked at here, since it governs the menu item: a number that arrives by
// another way runs its routine whatever the image's depth.
int RunImageCommand(HWND hwnd, int id)
{
    const ImageCommand *command = FindImageCommand(id);
    // Must come before the row is used, as the call below reads both run and argument through this
    // pointer.
    if (command == nullptr) {
        ReportFault("image window: no command numbered", id);
        return 1;
    }
    // The argument tells apart rows that share a routine: 1061 calls RotateCommand with 1 and 1062
    // calls it with 0, while 1065 calls ScaleCommand with 1414 for 141.4%. The call is direct, so
    // this function returns only after the routine has finished.
    command->run(hwnd, command->argument);
    // Means that the routine was called, not that it succeeded: run returns void, so no outcome
    // comes back from it.
    return 0;
}
