// The image window's popup menus: building and tracking.
#include "image/imagemenus.h"

#include "image/slots.h"
#include "base/base.h"

// One entry of a menu table: a command, a separator (id 0, no label) or a
// submenu (id 0, a label and a table).
struct MenuEntry {
    const char *label;
    int id;
    const MenuEntry *submenu;
    int submenuCount;
};

#define SEPARATOR {nullptr, 0, nullptr, 0}
#define SUBMENU(label, table) {label, 0, table, static_cast<int>(sizeof table / sizeof table[0])}

static const MenuEntry kProcessMenu[] = {
    {"Invert", CMD_IMAGE_INVERT, nullptr, 0},
    SEPARATOR,
    {"R. Rotate", CMD_IMAGE_ROTATE_RIGHT, nullptr, 0},
    {"L. Rotate", CMD_IMAGE_ROTATE_LEFT, nullptr, 0},
    SEPARATOR,
    {"Horz. Flip", CMD_IMAGE_FLIP_HORZ, nullptr, 0},
    {"Vert. Flip", CMD_IMAGE_FLIP_VERT, nullptr, 0},
    SEPARATOR,
    {"Size 50.0%", CMD_IMAGE_SIZE_50, nullptr, 0},
    {"Size 70.7%", CMD_IMAGE_SIZE_70, nullptr, 0},
    {"Size 141.4%", CMD_IMAGE_SIZE_141, nullptr, 0},
    {"Size 200.0%", CMD_IMAGE_SIZE_200, nullptr, 0},
};

static const MenuEntry kInformationMenu32[] = {
    {"Pixel", CMD_IMAGE_PIXEL, nullptr, 0},
    {"Line(RGB)", CMD_IMAGE_LINE_RGB, nullptr, 0},
    {"Line(HSV)", CMD_IMAGE_LINE_HSV, nullptr, 0},
    {"Line(YCrCb)", CMD_IMAGE_LINE_YCRCB, nullptr, 0},
    {"Line(CrCb)", CMD_IMAGE_LINE_CRCB, nullptr, 0},
    SEPARATOR,
    {"Area(CrCb)", CMD_IMAGE_AREA_CRCB, nullptr, 0},
};

static const MenuEntry kInformationMenu8[] = {
    {"Pixel", CMD_IMAGE_PIXEL, nullptr, 0},
    {"Line(Lumi)", CMD_IMAGE_LINE_LUMI, nullptr, 0},
};

static const MenuEntry kPatternMenu[] = {
    {"RGB", CMD_IMAGE_PATTERN_RGB, nullptr, 0},
    {"HSV", CMD_IMAGE_PATTERN_HSV, nullptr, 0},
    {"YCrCb", CMD_IMAGE_PATTERN_YCRCB, nullptr, 0},
    {"Yuv", CMD_IMAGE_PATTERN_YUV, nullptr, 0},
    {"YIQ", CMD_IMAGE_PATTERN_YIQ, nullptr, 0},
    {"Grey", CMD_IMAGE_PATTERN_GREY, nullptr, 0},
};

static const MenuEntry kColorMenu[] = {
    {"Change", CMD_IMAGE_COLOR_CHANGE, nullptr, 0},
    {"Pick", CMD_IMAGE_COLOR_PICK, nullptr, 0},
};

static const MenuEntry kLineMenu[] = {
    {"Normal", CMD_IMAGE_DRAW_LINE, nullptr, 0},
    {"Horz.", CMD_IMAGE_DRAW_LINE_HORZ, nullptr, 0},
    {"Vert.", CMD_IMAGE_DRAW_LINE_VERT, nullptr, 0},
};

static const MenuEntry kBoxMenu[] = {
    {"Normal", CMD_IMAGE_DRAW_BOX, nullptr, 0},
    {"Fill", CMD_IMAGE_FILL_BOX, nullptr, 0},
    {"Fill XOR", CMD_IMAGE_XOR_BOX, nullptr, 0},
};

static const MenuEntry kCircleMenu[] = {
    {"Normal", CMD_IMAGE_DRAW_CIRCLE, nullptr, 0},
    {"Fill", CMD_IMAGE_FILL_CIRCLE, nullptr, 0},
    {"Fill XOR", CMD_IMAGE_XOR_CIRCLE, nullptr, 0},
};

static const MenuEntry kTrueTypeMenu[] = {
    {"Draw", CMD_IMAGE_TRUETYPE_DRAW, nullptr, 0},
    {"Font Change", CMD_IMAGE_FONT_CHANGE, nullptr, 0},
};

// The tools menu; the Information entry (position 2) takes the table of the
// image's depth.
static const MenuEntry kToolsMenu[] = {
    SUBMENU("Process...", kProcessMenu),
    SEPARATOR,
    SUBMENU("Information...", kInformationMenu32),
    SEPARATOR,
    SUBMENU("Test Pattern...", kPatternMenu),
    SEPARATOR,
    {"Clipping\tCtrl+R", CMD_IMAGE_CLIPPING, nullptr, 0},
    SEPARATOR,
    SUBMENU("Color...", kColorMenu),
    SUBMENU("Draw Line...", kLineMenu),
    SUBMENU("Draw Box...", kBoxMenu),
    SUBMENU("Draw Circle...", kCircleMenu),
    SUBMENU("TrueType...", kTrueTypeMenu),
    {"Draw Text", CMD_IMAGE_DRAW_TEXT, nullptr, 0},
    {"Paint", CMD_IMAGE_PAINT, nullptr, 0},
};
static const int kInformationPosition = 2;

static const MenuEntry kInformation8Entry = SUBMENU("Information...", kInformationMenu8);

// Appends the entries of a table to menu, submenus built the same way.
// Returns 0, or 1 when a submenu could not be made.
static int AppendMenuEntries(HMENU menu, const MenuEntry *entries, int count)
{
    for (int i = 0; i < count; i++) {
        const MenuEntry &e = entries[i];
        if (e.label == nullptr) {
            InsertMenuSeparator(menu, i);
        } else if (e.submenu != nullptr) {
            HMENU sub = CreatePopupMenu();
            if (sub == nullptr)
                return 1;
            AppendMenuEntries(sub, e.submenu, e.submenuCount);
            InsertSubmenu(menu, sub, i, e.label);
        } else {
            InsertMenuString(menu, i, MFS_ENABLED, e.id, e.label);
        }
    }
    return 0;
}

static int ZoomItemState(int zoom, int itemZoom)
{
    return zoom == itemZoom ? MFS_CHECKED : MFS_UNCHECKED;
}

HMENU BuildImageMainMenu(int index)
{
    if (!ImageSlotUsed(index))
        return nullptr;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return nullptr;
    int zoom = ZUL_ImageSlots[index].zoom;
    InsertMenuString(menu, 0, MFS_ENABLED, CMD_IMAGE_CUT, "Cut\tCtrl+X");
    InsertMenuString(menu, 1, MFS_ENABLED, CMD_IMAGE_COPY, "Copy\tCtrl+C");
    InsertMenuString(menu, 2, MFS_ENABLED, CMD_IMAGE_PASTE_PLACED, "Paste\tCtrl+V");
    InsertMenuSeparator(menu, 3);
    InsertMenuString(menu, 4, MFS_ENABLED, CMD_IMAGE_LOAD, "&Load image file");
    InsertMenuString(menu, 5, MFS_ENABLED, CMD_IMAGE_SAVE, "&Save as");
    InsertMenuSeparator(menu, 6);
    InsertMenuString(menu, 7, ZoomItemState(zoom, 50), CMD_IMAGE_ZOOM_50, "Zoom: 50%");
    InsertMenuString(menu, 8, ZoomItemState(zoom, 100), CMD_IMAGE_ZOOM_100, "Zoom:100%\tCtrl+0");
    InsertMenuString(menu, 9, ZoomItemState(zoom, 200), CMD_IMAGE_ZOOM_200, "Zoom:200%");
    InsertMenuString(menu, 10, MFS_ENABLED, CMD_IMAGE_TYPED_ZOOM, "&Zoom...");
    InsertMenuSeparator(menu, 11);
    InsertMenuString(menu, 12, MFS_ENABLED, CMD_IMAGE_TYPED_RESIZE, "&Resize...");
    InsertMenuString(menu, 13, MFS_ENABLED, CMD_IMAGE_DESTROY, "&Destroy\tCtrl+Q");
    return menu;
}

HMENU BuildImageToolsMenu(int index)
{
    if (!ImageSlotUsed(index))
        return nullptr;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return nullptr;
    const int count = static_cast<int>(sizeof kToolsMenu / sizeof kToolsMenu[0]);
    MenuEntry entries[count];
    for (int i = 0; i < count; i++)
        entries[i] = kToolsMenu[i];
    if (ZUL_ImageSlots[index].bits == 8)
        entries[kInformationPosition] = kInformation8Entry;
    if (AppendMenuEntries(menu, entries, count) != 0) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

void TrackImageMenu(HWND hwnd, HMENU menu, int x, int y)
{
    if (menu == nullptr)
        return;
    // The owner must be in front for the menu to close when the user clicks
    // elsewhere.
    SetForegroundWindow(hwnd);
    TrackPopupAndDestroy(hwnd, menu, x, y);
}
