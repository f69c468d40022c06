// The image window's popup menus: building and tracking.
#include "image/imagemenus.h"

#include "image/slots.h"
#include "base/base.h"

static bool ShownAtDepth(const ImageCommand &c, int bits)
{
    return c.depth == 0 || c.depth == bits;
}

static int ItemState(const ImageCommand &c, int zoom)
{
    if (c.checkedZoom == 0)
        return MFS_ENABLED;
    return zoom == c.checkedZoom ? MFS_CHECKED : MFS_UNCHECKED;
}

// Fills menu with the items of the table's rows for that menu on an image
// of that depth and zoom, submenus built the same way, a separator at every
// position no row takes.  0, or 1 when a submenu could not be made.
static int AppendImageMenu(HMENU menu, int which, int bits, int zoom)
{
    for (int position = 0;; position++) {
        bool taken = false, later = false;
        for (int i = 0; i < ImageCommandCount; i++) {
            const ImageCommand &c = ImageCommands[i];
            if (c.menu != which || !ShownAtDepth(c, bits))
                continue;
            if (c.position == position) {
                InsertMenuString(menu, position, ItemState(c, zoom), c.id, c.label);
                taken = true;
            }
            later = later || c.position > position;
        }
        for (int i = 0; i < ImageSubmenuCount; i++) {
            const ImageSubmenu &s = ImageSubmenus[i];
            if (s.menu != which)
                continue;
            if (s.position == position) {
                HMENU sub = CreatePopupMenu();
                if (sub == nullptr)
                    return 1;
                AppendImageMenu(sub, s.submenu, bits, zoom);
                InsertSubmenu(menu, sub, position, s.label);
                taken = true;
            }
            later = later || s.position > position;
        }
        if (!later)
            return 0;
        if (!taken)
            InsertMenuSeparator(menu, position);
    }
}

// The menu of a live image built from the table; nullptr otherwise.
static HMENU BuildImageMenu(int index, int which)
{
    if (!ImageSlotUsed(index))
        return nullptr;
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return nullptr;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (AppendImageMenu(menu, which, slot.bits, slot.zoom) != 0) {
        DestroyMenu(menu);
        return nullptr;
    }
    return menu;
}

HMENU BuildImageMainMenu(int index)
{
    return BuildImageMenu(index, IMAGE_MENU_MAIN);
}

HMENU BuildImageToolsMenu(int index)
{
    return BuildImageMenu(index, IMAGE_MENU_TOOLS);
}

void TrackImageMenu(HWND hwnd, HMENU menu, int x, int y)
{
    // Lets a caller pass a builder's result straight in, as OnImageMenuButton does; a failed build
    // then opens nothing.
    if (menu == nullptr)
        return;
    // The owner must be in front for the menu to close when the user clicks
    // elsewhere.
    SetForegroundWindow(hwnd);
    TrackPopupAndDestroy(hwnd, menu, x, y);
}
