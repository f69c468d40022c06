// Printing into the current text window: ZUL_Printf, clearing and the text
// colour stack.  Callable from the worker thread and, for the control
// window's prompts, from the main thread.
#include "text/text.h"
#include "text/textgrid.h"
#include "base/base.h"
#include <cstring>

static void ApplyColors(const TextSlot &s)
{
    SetTextColor(s.hdcMem, SwapRedBlue(static_cast<unsigned>(s.textColor)));
    SetBkColor(s.hdcMem, SwapRedBlue(static_cast<unsigned>(s.backColor)));
}

// Draws the text at the cursor in runs (one TextOut each), wrapping at the
// right edge and scrolling at the bottom.  Buffers locked, slot open.
static void DrawPrintedText(int index, const wchar_t *text, int length)
{
    TextSlot &s = ZUL_TextSlots[index];
    PrintWalk walk;
    StartPrintWalk(&walk, reinterpret_cast<const uint16_t *>(text), length, s.cursorX, s.width, s.cellWidth);
    PrintRun run;
    while (NextPrintRun(&walk, &run)) {
        if (run.count > 0)
            TextOutW(s.hdcMem, s.cursorX, s.cursorY, text + run.start, run.count);
        if (run.lineBreak)
            NewLineOfSlot(index);
    }
    s.cursorX = walk.px;
}

// Logs the ANSI form, draws the UTF-16 form, repaints and dispatches the
// calling thread's messages once.
static void PrintIntoSlot(int index, const char *ansi, size_t ansiLength, const wchar_t *wide, int wideLength)
{
    WriteTextLog(index, ansi, ansiLength);
    LockTextBuffers();
    HWND hwnd = nullptr;
    if (ZUL_TextSlots[index].used) {
        DrawPrintedText(index, wide, wideLength);
        hwnd = ZUL_TextSlots[index].hwnd;
    }
    UnlockTextBuffers();
    if (hwnd != nullptr)
        InvalidateRect(hwnd, nullptr, FALSE);
    ZUL_PumpMessages();
}

/* Formats like printf and prints into the current text window; nothing
 * happens (and no messages are dispatched) when it is not open.  Output of
 * more than 4095 bytes is cut at a character boundary.  Dispatches the
 * calling thread's messages once. */
void ZUL_Printf(const char *format, ...)
{
    EndWorkerIfRequested();
    const int index = CurrentOpenTextSlot();
    if (index < 0)
        return;
    char text[PRINT_BUFFER_BYTES];
    va_list args;
    va_start(args, format);
    size_t length = FormatPrintText(text, AnsiFitLength, format, args);
    va_end(args);
    wchar_t wide[PRINT_BUFFER_BYTES];
    int wideLength = AnsiToWide(text, wide, PRINT_BUFFER_BYTES);
    PrintIntoSlot(index, text, length, wide, wideLength);
}

void PrintCodePageText(const char *text, unsigned int codePage)
{
    EndWorkerIfRequested();
    const int index = CurrentOpenTextSlot();
    if (index < 0)
        return;
    wchar_t wide[PRINT_BUFFER_BYTES];
    int wideLength = MultiByteToWideChar(codePage, 0, text, -1, wide, PRINT_BUFFER_BYTES);
    if (wideLength <= 0)
        return;
    wideLength--;
    PrintIntoSlot(index, text, strlen(text), wide, wideLength);
}

/* Clears the current text window to black and homes the cursor; a line
 * feed goes to its log.  Nothing happens when it is not open. */
void ZUL_ClearTextWindow(void)
{
    const int index = CurrentOpenTextSlot();
    if (index < 0)
        return;
    LockTextBuffers();
    TextSlot &s = ZUL_TextSlots[index];
    HWND hwnd = nullptr;
    if (s.used) {
        PatBlt(s.hdcMem, 0, 0, s.width, s.height, PATCOPY);
        s.cursorX = 0;
        s.cursorY = 0;
        hwnd = s.hwnd;
    }
    UnlockTextBuffers();
    if (hwnd == nullptr)
        return;
    InvalidateRect(hwnd, nullptr, FALSE);
    WriteTextLog(index, "\n", 1);
}

/* Saves the current window's colours on its 8-entry stack and sets new ones
 * (0xRRGGBB) for what is drawn from now on; the oldest entry is lost. */
void ZUL_PushTextColor(int textColor, int backColor)
{
    const int index = CurrentOpenTextSlot();
    if (index < 0)
        return;
    LockTextBuffers();
    TextSlot &s = ZUL_TextSlots[index];
    if (s.used) {
        PushSlotColors(&s, textColor, backColor);
        ApplyColors(s);
    }
    UnlockTextBuffers();
}

/* Restores the colours saved last; an emptied stack repeats its oldest
 * entry. */
void ZUL_PopTextColor(void)
{
    const int index = CurrentOpenTextSlot();
    if (index < 0)
        return;
    LockTextBuffers();
    TextSlot &s = ZUL_TextSlots[index];
    if (s.used) {
        PopSlotColors(&s);
        ApplyColors(s);
    }
    UnlockTextBuffers();
}
