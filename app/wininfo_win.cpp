// The window-information report: every open framework window with its
// position and size printed into a text window, and the calls that recreate
// the layout put on the clipboard as text (worker thread).  Printing
// dispatches messages, so every window's values are read before its line is
// printed.
#include "app/app.h"
#include "text/text.h"
#include "text/srcgen.h"
#include "boxes/boxes.h"
#include <cstring>
#include <new>
#include <string>

static const int kWhite = 0xFFFFFF, kBlack = 0x000000, kYellow = 0xFFFF00, kGreen = 0x00FF00;
static const int kBitsColor = 0x0080FF, kMagenta = 0xFF00FF, kDarkBlue = 0x000080;

// "クリップボードにレイアウト作成ソースリストを保存しました．\n" in code page
// 932.  It is converted from that code page, not the system's, so that it
// reads the same on every system.
static const char kClipboardSaved932[] =
    "\x83\x4E\x83\x8A\x83\x62\x83\x76\x83\x7B\x81\x5B\x83\x68\x82\xC9\x83\x8C\x83\x43\x83\x41\x83\x45"
    "\x83\x67\x8D\xEC\x90\xAC\x83\x5C\x81\x5B\x83\x58\x83\x8A\x83\x58\x83\x67\x82\xF0\x95\xDB\x91\xB6"
    "\x82\xB5\x82\xDC\x82\xB5\x82\xBD\x81\x44\x0A";

static bool IsSystemLeadByte(unsigned char c)
{
    return IsDBCSLeadByte(c) != 0;
}

static void PrintInColor(int text, int back, const char *line)
{
    ZUL_PushTextColor(text, back);
    ZUL_Printf("%s", line);
    ZUL_PopTextColor();
}

static void PrintNumberInColor(int text, int value)
{
    ZUL_PushTextColor(text, kBlack);
    ZUL_Printf("%d ", value);
    ZUL_PopTextColor();
}

// Escapes text into out (SOURCE_LINE_BYTES); false, with the source marked
// cut, when it could never fit on one line.
static bool EscapeForSource(SourceText *src, const char *text, char *out)
{
    if (EscapeSourceString(text, out, SOURCE_LINE_BYTES, IsSystemLeadByte) >= 0)
        return true;
    MarkSourceCut(src, SOURCE_CUT_LONG_LINE);
    return false;
}

static void SectionHeading(SourceText *src, const char *name)
{
    ZUL_PushTextColor(kGreen, kBlack);
    ZUL_Printf("[%s]\n", name);
    ZUL_PopTextColor();
    AppendSourceLine(src, "\t// [%s]\n", name);
}

static RECT FrameOf(HWND hwnd)
{
    RECT r = {0, 0, 0, 0};
    GetWindowRect(hwnd, &r);
    return r;
}

// ---- Sections --------------------------------------------------------------

// The creation call that makes an image of this kind.
static const char *ImageCreationCall(int bits, int fitScreen)
{
    if (bits == 32)
        return fitScreen ? "ZUL_CreateImage" : "ZUL_CreateImageFL";
    return fitScreen ? "ZUL_CreateImage8" : "ZUL_CreateImage8FL";
}

static void ReportImage(SourceText *src, int i)
{
    const ImageSlot &slot = ZUL_ImageSlots[i];
    const int bits = slot.bits, fitScreen = slot.fitScreen;
    const int width = slot.width, height = slot.height, zoom = slot.zoom;
    const std::string name = slot.name != nullptr ? slot.name : "";
    const RECT frame = FrameOf(slot.hwnd);
    ZUL_Printf(" %d ", i);
    PrintNumberInColor(kBitsColor, bits);
    PrintNumberInColor(kMagenta, fitScreen);
    ZUL_Printf(" '%s' X:%d Y:%d W:%d H:%d ZM:%d%%\n", name.c_str(), static_cast<int>(frame.left),
               static_cast<int>(frame.top), width, height, zoom);
    char escaped[SOURCE_LINE_BYTES];
    if (EscapeForSource(src, name.c_str(), escaped)) {
        AppendSourceLine(src, "\t%s(%d,\"%s\",%d,%d,%d,%d,%d);\n", ImageCreationCall(bits, fitScreen), i, escaped,
                         static_cast<int>(frame.left), static_cast<int>(frame.top), width, height, zoom);
    }
}

static void ReportImages(SourceText *src)
{
    bool any = false;
    for (int i = 0; i < ZUL_MAX_IMAGES && !any; i++)
        any = ZUL_ImageSlots[i].used != 0;
    if (!any)
        return;
    SectionHeading(src, "Image Window");
    for (int i = 0; i < ZUL_MAX_IMAGES; i++) {
        if (ZUL_ImageSlots[i].used)
            ReportImage(src, i);
    }
}

static void ReportTextWindows(SourceText *src)
{
    SectionHeading(src, "Text Window");
    for (int i = 0; i < ZUL_MAX_TEXT_WINDOWS; i++) {
        const TextSlot &s = ZUL_TextSlots[i];
        if (!s.used)
            continue;
        const RECT frame = FrameOf(s.hwnd);
        const int x = frame.left, y = frame.top, width = s.width, height = s.height;
        ZUL_Printf(" %d X:%d Y:%d W:%d H:%d\n", i, x, y, width, height);
        AppendSourceLine(src, "\tZUL_OpenTextWindow(%d,%d,%d,%d,%d);\n", i, x, y, width, height);
    }
}

static void ReportInputBox(SourceText *src)
{
    if (InputBox.window == nullptr)
        return;
    const RECT frame = FrameOf(InputBox.window);
    const int x = frame.left, y = frame.top, items = InputBox.itemCount;
    const int labelWidth = InputBox.labelWidth, fieldWidth = InputBox.fieldWidth;
    char titles[INPUT_BOX_MAX_ITEMS][256];
    for (int i = 0; i < items && i < INPUT_BOX_MAX_ITEMS; i++)
        GetWindowTextAnsi(InputBox.labels[i], titles[i], 256);
    SectionHeading(src, "Input Box");
    ZUL_Printf(" X:%d Y:%d ITEM:%d ", x, y, items);
    AppendSourceLine(src, "\tZUL_OpenInputBox(%d,%d,%d);\n", x, y, items);
    ZUL_Printf("ISIZE:%d ESIZE:%d\n", labelWidth, fieldWidth);
    AppendSourceLine(src, "\tZUL_ResizeInputBox(%d,%d);\n", labelWidth, fieldWidth);
    for (int i = 0; i < items && i < INPUT_BOX_MAX_ITEMS; i++) {
        char escaped[SOURCE_LINE_BYTES];
        if (EscapeForSource(src, titles[i], escaped))
            AppendSourceLine(src, "\tZUL_SetInputBoxTitle(%d,\"%s\");\n", i, escaped);
    }
}

static void ReportButtonBox(SourceText *src)
{
    if (ButtonBox.window == nullptr)
        return;
    const RECT frame = FrameOf(ButtonBox.window);
    RECT client = {0, 0, 0, 0};
    GetClientRect(ButtonBox.window, &client);
    const int x = frame.left, y = frame.top, columns = ButtonBox.columns, rows = ButtonBox.rows;
    const int count = ButtonBox.buttonCount;
    std::string labels[BUTTON_BOX_MAX_BUTTONS];
    for (int i = 0; i < count && i < BUTTON_BOX_MAX_BUTTONS; i++) {
        char label[256];
        GetWindowTextAnsi(ButtonBox.buttons[i], label, 256);
        labels[i] = label;
    }
    SectionHeading(src, "Button Box");
    ZUL_Printf(" X:%d Y:%d NX:%d NY:%d ", x, y, columns, rows);
    AppendSourceLine(src, "\tZUL_OpenButtonBox(%d,%d,%d,%d);\n", x, y, columns, rows);
    ZUL_Printf("SIZE:%dx%d\n", static_cast<int>(client.right), static_cast<int>(client.bottom));
    AppendSourceLine(src, "\tZUL_ResizeButtonBox(%d,%d);\n", static_cast<int>(client.right),
                     static_cast<int>(client.bottom));
    for (int i = 0; i < count && i < BUTTON_BOX_MAX_BUTTONS; i++) {
        char escaped[SOURCE_LINE_BYTES];
        if (EscapeForSource(src, labels[i].c_str(), escaped))
            AppendSourceLine(src, "\tZUL_SetButtonBoxTitle(%d,\"%s\");\n", i, escaped);
    }
}

// ---- Clipboard ---------------------------------------------------------------

static void PrintClipboardConfirmation()
{
    ZUL_PushTextColor(kYellow, kDarkBlue);
    PrintCodePageText(kClipboardSaved932, 932);
    ZUL_PopTextColor();
}

// Replaces the clipboard's content by the source as CF_TEXT and confirms
// it; a busy clipboard is left alone, without a message, and a clipboard
// that refuses the text is left empty without the confirmation.
static void PutSourceOnClipboard(const SourceText *src)
{
    if (!OpenClipboard(nullptr))
        return;
    EmptyClipboard();
    HGLOBAL memory = TextCalls.globalAlloc(GMEM_MOVEABLE | GMEM_DDESHARE, src->length + 1);
    char *bytes = memory != nullptr ? static_cast<char *>(GlobalLock(memory)) : nullptr;
    if (bytes == nullptr) {
        if (memory != nullptr)
            GlobalFree(memory);
        CloseClipboard();
        ZUL_Pause("GlobalAlloc() failed. (ID_INFO)");
        return;
    }
    memcpy(bytes, src->text, src->length + 1);
    GlobalUnlock(memory);
    const bool handedOver = TextCalls.setClipboardData(CF_TEXT, memory) != nullptr;
    if (!handedOver)
        GlobalFree(memory);
    CloseClipboard();
    if (handedOver)
        PrintClipboardConfirmation();
}

/* The report in text window slot, which becomes current, in its colours;
 * the window's own colours are those it had before afterwards.  The source
 * is cut at a whole line, with a comment saying so, when it would not fit
 * its 30000 bytes or a line its 512. */
void ReportWindowInfo(int slot)
{
    if (ZUL_SelectTextWindow(slot) != 0)
        return;
    SourceText *src = new (std::nothrow) SourceText;
    if (src == nullptr) {
        ZUL_Pause("GlobalAlloc() failed. (ID_INFO)");
        return;
    }
    ZUL_PushTextColor(kWhite, kBlack);
    PrintInColor(kYellow, kBlack, "******* Window information *******\n");
    StartSource(src);
    ReportImages(src);
    ReportTextWindows(src);
    ReportInputBox(src);
    ReportButtonBox(src);
    PrintInColor(kYellow, kBlack, "**********************************\n");
    FinishSource(src);
    PutSourceOnClipboard(src);
    delete src;
    ZUL_PopTextColor();
}

void ShowWindowInfo(void)
{
    if (GetCurrentThreadId() == App.workerThreadId) {
        if (CurrentOpenTextSlot() < 0)
            ZUL_ShowTextWindow();
    } else if (CurrentOpenTextSlot() < 0) {
        PostOpenTextWindow(0);
    }
    const int index = CurrentOpenTextSlot();
    if (index >= 0)
        PostMessageW(ZUL_TextSlots[index].hwnd, WM_COMMAND, CMD_TEXT_WINDOW_INFO, 0);
}

/* Brings window forward; ZULMAINWINDOW (NULL) names the control window. */
void ZUL_SetForeground(HWND window)
{
    SetForegroundWindow(window == ZULMAINWINDOW ? App.controlWindow : window);
}
