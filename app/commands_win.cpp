// The control window's popup menu and the commands that make framework
// windows without user code.  Main thread: the windows themselves are made by
// the worker through the request mailbox, and the questions are asked in a
// text window with ZUL_Printf and ZUL_Input.
#include "app/commands.h"
#include "base/numtext.h"
#include "app/app.h"
#include "image/clipboard.h"
#include "image/image.h"
#include "text/text.h"

#include <cstdio>

namespace {

const int kEnabled = 0;
const int kGreyed = 3;

// The items that start something wait for the worker, which serves requests
// only between runs; a waiting line input must be answered first.
int StartingItemState()
{
    return RunActive.load() != 0 || LineInputMark.load() != 0 ? kGreyed : kEnabled;
}

// ---- prompts ---------------------------------------------------------------

// Text window 0 in front, opened (and made current) when it is not open.
void EnsurePromptWindow()
{
    PostOpenTextWindow(0);
}

// Prints the prompt into the current text window and reads the answer as a
// decimal integer.  false when Exit was chosen while it waited: the command
// then ends at once.
bool AskNumber(const char *prompt, int *value)
{
    ZUL_Printf("%s", prompt);
    char line[256];
    line[0] = 0;
    ZUL_Input(line);
    if (QuitState.load() != 0)
        return false;
    *value = ReadDecimalInt(line);
    return true;
}

int FirstFreeImageSlot()
{
    for (int k = 0; k < ZUL_MAX_IMAGES; k++)
        if (!ImageSlotUsed(k))
            return k;
    return -1;
}

void FormatSlotName(int k, char *name, size_t capacity)
{
    std::snprintf(name, capacity, "%03d", k);
}

// ---- commands --------------------------------------------------------------

// A new 32-bit image window in the first slot that takes it, with the
// clipboard picture drawn into it; the current image stays what it was.
void PasteCommand()
{
    if (RunActive.load() != 0)
        return;
    RGBQUAD colors[256];
    int count = 0;
    HBITMAP bitmap = ReadClipboardBitmap(colors, &count);
    if (bitmap == nullptr)
        return;
    BITMAP info;
    if (GetObjectW(bitmap, sizeof info, &info) == 0) {
        DeleteObject(bitmap);
        return;
    }
    for (int k = 0; k < ZUL_MAX_IMAGES; k++) {
        char name[8];
        FormatSlotName(k, name, sizeof name);
        int result = PostCreateImage(k, name, info.bmWidth, info.bmHeight, 32);
        if (result == 0) {
            PostPasteBitmap(bitmap);  // the worker deletes it
            PostRedrawImage(k);
            ZUL_RestoreImage();
            return;
        }
        // Only a slot in use is worth trying past: the other failures come
        // from the size alone and would make and unmake a window per slot.
        if (result != 1)
            break;
    }
    DeleteObject(bitmap);
}

void ImageWindowCommand()
{
    EnsurePromptWindow();
    ZUL_Printf("Creating ImageWindow...\n");
    int width, height, bits;
    if (!AskNumber(" Width=", &width) || !AskNumber("Height=", &height) || !AskNumber("Bit[32 or 8]=", &bits))
        return;
    if (bits != 32 && bits != 8)
        return;
    int k = FirstFreeImageSlot();
    if (k < 0)
        return;
    char name[8];
    FormatSlotName(k, name, sizeof name);
    // A window whose pixels cannot be made is taken down by the worker again.
    PostCreateImage(k, name, width, height, bits);
}

void TextWindowCommand()
{
    int j = FirstFreeTextSlot();
    if (j >= 0)
        PostOpenTextWindow(j);
}

void InputBoxCommand()
{
    EnsurePromptWindow();
    ZUL_Printf("Creating InpuxBox...\n");
    int items;
    if (!AskNumber("How many items? >", &items))
        return;
    PostOpenInputBox(items);
}

void ButtonBoxCommand()
{
    EnsurePromptWindow();
    ZUL_Printf("Creating ButtonBox...\n");
    int columns, rows;
    if (!AskNumber("Number[X]=>", &columns) || !AskNumber("Number[Y]=>", &rows))
        return;
    PostOpenButtonBox(columns, rows);
}

// Opens text window 0 when no current text window is open, then has the
// current one print its report.
void WindowInfoCommand()
{
    ShowWindowInfo();
}

}  // namespace

HMENU BuildControlMenu()
{
    HMENU menu = CreatePopupMenu();
    if (menu == nullptr)
        return nullptr;
    int state = StartingItemState();
    InsertMenuString(menu, 0, state, CMD_PASTE, "Paste\tCtrl+V");
    InsertMenuSeparator(menu, 1);
    InsertMenuString(menu, 2, state, CMD_START, "Start");
    InsertMenuString(menu, 3, kEnabled, CMD_STOP, "Stop");
    InsertMenuString(menu, 4, kEnabled, CMD_EXIT, "E&xit");
    InsertMenuSeparator(menu, 5);
    InsertMenuString(menu, 6, state, CMD_IMAGE_WINDOW, "Image Window");
    InsertMenuString(menu, 7, state, CMD_TEXT_WINDOW, "Text Window");
    InsertMenuString(menu, 8, state, CMD_INPUT_BOX, "Input Box");
    InsertMenuString(menu, 9, state, CMD_BUTTON_BOX, "Button Box");
    InsertMenuSeparator(menu, 10);
    InsertMenuString(menu, 11, state, CMD_WINDOW_INFO, "&Window Info.\tCtrl+W");
    return menu;
}

void OnControlWindowRightClick(HWND hwnd)
{
    if (ZUL_PointInput.active != 0)
        return;
    POINT cursor;
    GetCursorPos(&cursor);
    TrackPopupAndDestroy(hwnd, BuildControlMenu(), cursor.x, cursor.y);
}

bool ControlWindowCommand(HWND hwnd, int command)
{
    switch (command) {
    case CMD_PASTE:
        PasteCommand();
        return true;
    case CMD_IMAGE_WINDOW:
        ImageWindowCommand();
        return true;
    case CMD_TEXT_WINDOW:
        TextWindowCommand();
        return true;
    case CMD_INPUT_BOX:
        InputBoxCommand();
        return true;
    case CMD_BUTTON_BOX:
        ButtonBoxCommand();
        return true;
    case CMD_WINDOW_INFO:
        WindowInfoCommand();
        return true;
    }
    return false;
}
