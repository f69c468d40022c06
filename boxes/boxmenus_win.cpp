// The boxes' popup menus, their error message and the platform calls that
// tests can make fail.
#include "boxes/boxes.h"
#include "boxes/boxshared_win.h"
#include "base/base.h"

// Builds the one-item popup menus whose command ids the box procedures handle in WM_COMMAND, and
// shows the boxes' error message. DestroyInputBox and DestroyButtonBox call through this table, so
// replacing its entry affects both.
BoxPlatformCalls BoxCalls = {DestroyWindow};

static HMENU BuildOneItemMenu(int id, const char *text)
{
    HMENU menu = CreatePopupMenu();
    // A failed creation goes back to the caller as null.
    if (menu != nullptr)
        InsertMenuString(menu, 0, MFS_ENABLED, id, text);
    return menu;
}

HMENU BuildInputBoxFrameMenu()
{
    return BuildOneItemMenu(CMD_INPUT_BOX_DESTROY, "Destroy");
}

HMENU BuildInputBoxClientMenu()
{
    return BuildOneItemMenu(CMD_INPUT_BOX_RENAME, "Rename");
}

HMENU BuildButtonBoxFrameMenu()
{
    // The tab only sets off the shortcut text; OnButtonBoxKeyDown handles Ctrl+Q itself.
    return BuildOneItemMenu(CMD_BUTTON_BOX_DESTROY, "&Destroy\tCtrl+Q");
}

HMENU BuildButtonBoxClientMenu()
{
    return BuildOneItemMenu(CMD_BUTTON_BOX_RENAME, "Rename");
}

void ShowBoxError(const char *text, const char *title)
{
    wchar_t wideText[64];
    wchar_t wideTitle[64];
    AnsiToWide(text, wideText, 64);
    AnsiToWide(title, wideTitle, 64);
    MessageBoxW(App.controlWindow, wideText, wideTitle, MB_OK | MB_ICONERROR);
}
