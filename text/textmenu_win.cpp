// The text window's own keys, right-click menu and commands, and the About
// command.  Worker thread, from the text window procedure; line input keys
// are handled before they get here.
#include "text/text.h"
#include "text/logname.h"
#include "base/base.h"

// Ctrl+A, C, Q, S and W post their command to the window itself.
static void OnControlKey(HWND hwnd, WPARAM key)
{
    // Letter virtual-key codes equal the uppercase ASCII codes, so these entries match whether or
    // not Shift or Caps Lock is on.
    static const struct {
        WPARAM key;
        int command;
    } shortcuts[] = {
        {'A', CMD_TEXT_ABOUT},   {'C', CMD_TEXT_COPY_LOG}, {'Q', CMD_TEXT_DESTROY},
        {'S', CMD_TEXT_SELECT}, {'W', CMD_TEXT_WINDOW_INFO},
    };
    for (const auto &s : shortcuts) {
        if (s.key == key) {
            // Posting lets the key handler return before the command runs. Ctrl+Q therefore
            // destroys the window from a later WM_COMMAND, which looks its slot up afresh.
            PostMessageW(hwnd, WM_COMMAND, static_cast<WPARAM>(s.command), 0);
            return;
        }
    }
}

void OnTextWindowKey(HWND hwnd, int slot, WPARAM key, LPARAM lParam)
{
    // With Control held nothing falls through: a combination missing from the table is dropped,
    // and Ctrl+Space does not open the console.
    if (ControlKeyHeld()) {
        OnControlKey(hwnd, key);
        return;
    }
    if (PassRunControlKey(key, lParam))
        return;
    // The slot is made current before the callback runs; the menu's Command entry calls it without
    // selecting.
    if (key == VK_SPACE && AppCalls.runCommandConsole != nullptr) {
        ZUL_SelectTextWindow(slot);
        AppCalls.runCommandConsole();
    }
}

// ---- Right-click menu ------------------------------------------------------

static int CheckedIf(bool on)
{
    return on ? MFS_CHECKED : MFS_UNCHECKED;
}

HMENU BuildTextWindowMenu(int slot)
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return nullptr;
    // Read once so that both log items judge the same state: 1 checks Start Log, 2 (paused) checks
    // Stop Log, 0 checks neither.
    const int logState = ZUL_TextSlots[slot].logState;
    char copyItem[64];
    FormatCopyLogItem(App.instanceNumber, slot, copyItem, sizeof copyItem);
    // The text after the tab is only a label. The key itself works through the table in
    // OnControlKey, so change both together.
    InsertMenuString(menu, 0, CheckedIf(ZUL_CurrentTextWindow == slot), CMD_TEXT_SELECT, "&Select\tCtrl+S");
    InsertMenuString(menu, 1, MFS_ENABLED, CMD_TEXT_WINDOW_INFO, "&Window Info.\tCtrl+W");
    InsertMenuString(menu, 2, MFS_ENABLED, CMD_TEXT_COMMAND, "Command");
    InsertMenuSeparator(menu, 3);
    InsertMenuString(menu, 4, CheckedIf(logState == 1), CMD_TEXT_START_LOG, "Start Log");
    InsertMenuString(menu, 5, CheckedIf(logState == 2), CMD_TEXT_STOP_LOG, "Stop Log");
    InsertMenuString(menu, 6, MFS_ENABLED, CMD_TEXT_COPY_LOG, copyItem);
    InsertMenuSeparator(menu, 7);
    InsertMenuString(menu, 8, MFS_ENABLED, CMD_TEXT_ABOUT, "&About ZULKAN\tCtrl+A");
    InsertMenuSeparator(menu, 9);
    InsertMenuString(menu, 10, MFS_ENABLED, CMD_TEXT_DESTROY, "&Destroy\tCtrl+Q");
    return menu;
}

// No menu while a line input waits or an image window waits for a point.
void OnTextWindowRightClick(HWND hwnd, int slot, LPARAM lParam)
{
    // The mark is nonzero whichever window is waiting, so the other text windows show no menu
    // either.
    if (LineInputMark.load() != 0 || ZUL_PointInput.active != 0)
        return;
    POINT p = ClientPointToScreen(hwnd, lParam);
    TrackPopupAndDestroy(hwnd, BuildTextWindowMenu(slot), p.x, p.y);
}

// ---- Commands --------------------------------------------------------------

void ShowAboutText(int slot)
{
    // ZUL_Printf writes to the current window, so a failed selection must stop here or the text
    // would land in another one.
    if (ZUL_SelectTextWindow(slot) != 0)
        return;
    // A nonzero cursorX means a partly filled line; at 0 no break is printed, which avoids a blank
    // line.
    if (ZUL_TextSlots[slot].cursorX != 0)
        ZUL_Printf("\n");
    ZUL_Printf("%s\n", ZUL_VERSION_TEXT);
}

void OnTextWindowCommand(HWND, int slot, int command)
{
    switch (command) {
    case CMD_TEXT_DESTROY:
        ZUL_DestroyTextWindow(slot);
        break;
    case CMD_TEXT_ABOUT:
        ShowAboutText(slot);
        break;
    case CMD_TEXT_START_LOG:
        ZUL_StartLog(slot);
        break;
    case CMD_TEXT_STOP_LOG:
        // Takes logState from 1 to 2 and leaves 0 or 2 as it is.
        ZUL_StopLog(slot);
        break;
    case CMD_TEXT_COMMAND:
        if (AppCalls.runCommandConsole != nullptr)
            AppCalls.runCommandConsole();
        break;
    case CMD_TEXT_COPY_LOG:
        ZUL_CopyLog(slot);
        break;
    case CMD_TEXT_WINDOW_INFO:
        if (AppCalls.reportWindowInfo != nullptr)
            AppCalls.reportWindowInfo(slot);
        break;
    case CMD_TEXT_SELECT:
        ZUL_SelectTextWindow(slot);
        break;
    }
}
