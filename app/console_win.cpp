// The command console: one prompt, one line, one command, in the current
// text window (worker thread, inside a text window's procedure).
#include "app/app.h"
#include "text/text.h"
#include "text/console.h"
#include "tools/imagetext.h"
#include "tools/tools.h"

static void PrintToolColors()
{
    char text[128];
    FormatConsoleColors(DrawingColor, ImageText.trueTypeColor, LabelColor, text, sizeof text);
    ZUL_Printf("%s", text);
}

// ver: the About command of the current text window prints the version.
static void PostAboutToCurrentWindow()
{
    const int index = CurrentOpenTextSlot();
    if (index >= 0)
        PostMessageW(ZUL_TextSlots[index].hwnd, WM_COMMAND, CMD_TEXT_ABOUT, 0);
}

void RunCommandConsole()
{
    ZUL_Printf("%s", CONSOLE_PROMPT);
    char line[256] = "";
    ZUL_Input(line);
    switch (MatchConsoleCommand(line)) {
    case CONSOLE_EXIT:
        PostMessageW(App.controlWindow, WM_KEYDOWN, VK_ESCAPE, 0);
        Sleep(1);
        break;
    case CONSOLE_START:
        PostMessageW(App.controlWindow, WM_KEYDOWN, 'S', 0);
        break;
    case CONSOLE_HELP:
        ZUL_Printf("%s", CONSOLE_HELP_TEXT);
        break;
    case CONSOLE_VER:
        PostAboutToCurrentWindow();
        break;
    case CONSOLE_COLOR:
        PrintToolColors();
        break;
    case CONSOLE_INVALID:
        ZUL_Printf("%s", CONSOLE_INVALID_TEXT);
        break;
    }
}
