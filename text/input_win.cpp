// Line input: ZUL_Input, the key queue behind it and the keys of a text
// window while a line waits.  ZUL_Input runs on the thread that calls it (the
// worker, or the main thread for the control window's prompts); characters
// always arrive through the text windows' WM_CHAR handler on the worker.
#include "text/text.h"
#include "text/keyqueue.h"
#include "text/lineedit.h"
#include "base/base.h"

std::atomic<int32_t> LineInputMark{0};
std::atomic<int32_t> InputEditRequest{0};

enum { EDIT_NONE = 0, EDIT_RETYPE = 1, EDIT_PASTE = 2 };

static KeyQueue keyQueue = {{}, 0, -1};
static wchar_t lastInputLine[LINE_MAX_CHARS + 1];

static ZulLock keyQueueLock;

static int PutQueuedKey(uint16_t c)
{
    EnterZulLock(&keyQueueLock);
    int stored = PutKey(&keyQueue, c);
    LeaveZulLock(&keyQueueLock);
    return stored;
}

static uint16_t TakeQueuedKey()
{
    EnterZulLock(&keyQueueLock);
    uint16_t c = TakeKey(&keyQueue);
    LeaveZulLock(&keyQueueLock);
    return c;
}

void CancelLineInput()
{
    LineInputMark.store(0);
}

void QueueTypedChar(WPARAM wParam)
{
    // Ctrl combinations arrive as control characters (Ctrl+V as 0x16); they
    // are commands, not text.
    if (LineInputMark.load() == 0 || ControlKeyHeld())
        return;
    PutQueuedKey(static_cast<uint16_t>(wParam & 0xFFFF));
}

void OnLineInputKey(WPARAM key)
{
    if (InputEditRequest.load() != EDIT_NONE)
        return;
    if (key == VK_UP)
        InputEditRequest.store(EDIT_RETYPE);
    else if (key == 'V' && ControlKeyHeld())
        InputEditRequest.store(EDIT_PASTE);
}

// ---- Edit requests -------------------------------------------------------

// The last line goes through WM_CHAR like typed keys, so it is echoed and
// edited exactly as if typed.
static void RetypeLastLine()
{
    const int index = CurrentOpenTextSlot();
    if (index < 0)
        return;
    HWND hwnd = ZUL_TextSlots[index].hwnd;
    for (int i = 0; i < LINE_MAX_CHARS && lastInputLine[i] != 0; i++)
        SendMessageW(hwnd, WM_CHAR, lastInputLine[i], 0);
}

// Queues the clipboard's Unicode text up to its first line end.
static void PasteClipboardLine()
{
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(nullptr))
        return;
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const wchar_t *text = data != nullptr ? static_cast<const wchar_t *>(GlobalLock(data)) : nullptr;
    if (text != nullptr) {
        // Bounded by the block too, in case another program left it without
        // a terminator.
        size_t limit = GlobalSize(data) / sizeof(wchar_t);
        for (size_t i = 0; i < limit; i++) {
            wchar_t c = text[i];
            if (c == 0 || c == '\r' || c == '\n' || !PutQueuedKey(c))
                break;
        }
        GlobalUnlock(data);
    }
    CloseClipboard();
}

static void ServeEditRequest()
{
    switch (InputEditRequest.load()) {
    case EDIT_RETYPE:
        RetypeLastLine();
        break;
    case EDIT_PASTE:
        PasteClipboardLine();
        break;
    default:
        return;
    }
    InputEditRequest.store(EDIT_NONE);
}

// ---- Drawing into the waiting window -------------------------------------

static void DrawOnSlot(void *context, int x, int y, const uint16_t *text, int count, int cells)
{
    DrawTextCells(*static_cast<int *>(context), x, y, reinterpret_cast<const wchar_t *>(text), count, cells);
}

static int NewLineOnSlot(void *context)
{
    return NewLineOfSlot(*static_cast<int *>(context));
}

static void InvalidateSlot(void *context)
{
    const TextSlot &s = ZUL_TextSlots[*static_cast<int *>(context)];
    if (s.used)
        InvalidateRect(s.hwnd, nullptr, FALSE);
}

// Enter: the line is echoed already; move on, remember it and hand it over.
static void FinishInput(int index, LineEdit *edit, const EditSurface *out, char *buffer)
{
    LineInputMark.store(0);
    LockTextBuffers();
    if (ZUL_TextSlots[index].used)
        FinishLineEdit(edit, &ZUL_TextSlots[index], out);
    UnlockTextBuffers();
    memcpy(lastInputLine, edit->line, sizeof lastInputLine);
    int length = WideToAnsi(reinterpret_cast<const wchar_t *>(edit->line), buffer, 256);
    WriteTextLog(index, buffer, static_cast<size_t>(length));
    WriteTextLog(index, "\n", 1);
}

/* Reads one line typed into the current text window into buffer (at least
 * 256 bytes), echoing it with a blinking caret.  Returns the empty string when
 * the input is cancelled (the mark cleared by Exit or by destroying the
 * window); returns at once, buffer untouched, when no current window is open.
 * Dispatches the calling thread's messages while it waits. */
void ZUL_Input(char *buffer)
{
    int index = CurrentOpenTextSlot();
    if (index < 0)
        return;
    SetForegroundWindow(ZUL_TextSlots[index].hwnd);
    SetStatusText("Input text");
    buffer[0] = 0;

    LineEdit edit;
    StartLineEdit(&edit, MillisecondClock());
    const EditSurface out = {&index, DrawOnSlot, NewLineOnSlot, InvalidateSlot};
    LineInputMark.store(index + 1);
    for (;;) {
        ZUL_PumpMessages();
        uint16_t c = TakeQueuedKey();
        if (c == '\t')
            c = ' ';
        if (c == '\r') {
            FinishInput(index, &edit, &out, buffer);
            break;
        }
        ServeEditRequest();
        if (LineInputMark.load() == 0)
            break;
        LockTextBuffers();
        if (ZUL_TextSlots[index].used)
            EditLineChar(&edit, &ZUL_TextSlots[index], &out, c);
        UnlockTextBuffers();
        BlinkCaret(&edit, MillisecondClock());
    }
    ShowColorDepthStatus();
}
