// The input box: one column of labels and one of edit fields through which a
// running user program reads numbers and short texts.  A field's text becomes
// the item's value only when the field loses the focus or Enter is pressed in
// it; the user program reads the values, never the fields.
#include <cstdio>
#include <cstring>

#include "boxes/boxes.h"
#include "boxes/boxshared_win.h"
#include "base/numtext.h"
#include "base/base.h"

InputBoxState InputBox;

// Written before a new label so that a shorter one leaves nothing behind.
static const char LABEL_BLANKS[] = "                    ";

HWND InputBoxWindow()
{
    return InputBox.window;
}

void InitInputBox()
{
    InputBox = InputBoxState();
}

static bool IsInputBoxItem(int item)
{
    return InputBox.window != nullptr && item >= 0 && item < InputBox.itemCount;
}

// ---- Values ----

// Copies at most maxBytes bytes of text into out, never half a double-byte
// character, and terminates it.
static void CopyWholeCharacters(char *out, const char *text, size_t maxBytes)
{
    size_t length = AnsiFitLength(text, maxBytes);
    memcpy(out, text, length);
    out[length] = 0;
}

static void StoreValue(int item, const char *text)
{
    CopyWholeCharacters(InputBox.values[item], text, INPUT_BOX_VALUE_SIZE - 1);
}

// Copies a field's text into its item's value; other windows are ignored.
static void TakeValueFrom(HWND field)
{
    if (field == nullptr)
        return;
    for (int i = 0; i < InputBox.itemCount; i++) {
        if (InputBox.fields[i] == field) {
            GetWindowTextAnsi(field, InputBox.values[i], INPUT_BOX_VALUE_SIZE);
            return;
        }
    }
}

static void SetValueAndField(int item, const char *text)
{
    StoreValue(item, text);
    SetWindowTextAnsi(InputBox.fields[item], InputBox.values[item]);
}

// ---- Layout ----

static void CreateItemControls(HWND box)
{
    for (int i = 0; i < InputBox.itemCount; i++) {
        BoxRect l = InputBoxLabelRect(InputBox.labelWidth, i);
        wchar_t title[32];
        swprintf(title, 32, L"Item %d", i);
        InputBox.labels[i] = CreateWindowExW(0, L"STATIC", title, WS_CHILD | WS_VISIBLE | SS_SIMPLE, l.x, l.y,
                                             l.width, l.height, box, nullptr, App.instance, nullptr);
        BoxRect f = InputBoxFieldRect(InputBox.labelWidth, InputBox.fieldWidth, i);
        InputBox.fields[i] = CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"0",
                                             WS_CHILD | WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_AUTOHSCROLL, f.x,
                                             f.y, f.width, f.height, box, nullptr, App.instance, nullptr);
    }
}

// Sizes the labels (in place) and places the fields by the column widths.
static void PlaceItemControls()
{
    for (int i = 0; i < InputBox.itemCount; i++) {
        SetWindowPos(InputBox.labels[i], nullptr, 0, 0, InputBox.labelWidth, INPUT_BOX_CONTROL_HEIGHT,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        BoxRect f = InputBoxFieldRect(InputBox.labelWidth, InputBox.fieldWidth, i);
        SetWindowPos(InputBox.fields[i], nullptr, f.x, f.y, f.width, f.height, SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

static SIZE InputBoxWindowSize()
{
    RECT r = {0, 0, InputBoxClientWidth(InputBox.labelWidth, InputBox.fieldWidth),
              InputBoxClientHeight(InputBox.itemCount)};
    AdjustWindowRect(&r, BOX_WINDOW_STYLE, FALSE);
    return {r.right - r.left, r.bottom - r.top};
}

// ---- Renaming ----

// Asks for a new label of item k in the current text window.  The wait
// dispatches messages, so the box may be gone or different afterwards.
static void RenameInputBoxItem(int k)
{
    char label[256] = "";
    if (IsInputBoxItem(k))
        GetWindowTextAnsi(InputBox.labels[k], label, sizeof label);
    ZUL_ShowTextWindow();
    ZUL_Printf("%d '%s' ->", k, label);
    char line[256] = "";
    ZUL_Input(line);
    if (line[0] != 0 && IsInputBoxItem(k)) {
        SetWindowTextAnsi(InputBox.labels[k], LABEL_BLANKS);
        SetWindowTextAnsi(InputBox.labels[k], line);
    }
}

// ---- Window procedure ----

static LRESULT OnInputBoxCreate(HWND hwnd)
{
    // Only the window ZUL_OpenInputBox is making becomes the box; its
    // controls exist before the first WM_SIZE and WM_ACTIVATE arrive.
    if (!InputBox.opening || InputBox.window != nullptr)
        return 0;
    InputBox.window = hwnd;
    CreateItemControls(hwnd);
    return 0;
}

static LRESULT OnInputBoxSizing(HWND hwnd, WPARAM edge, RECT *proposed)
{
    InputBox.sizingEdge = static_cast<int>(edge);
    RECT current;
    GetWindowRect(hwnd, &current);
    proposed->top = current.top;
    proposed->bottom = current.bottom;
    return TRUE;
}

static LRESULT OnInputBoxSize(WPARAM kind, LPARAM lParam)
{
    // A minimised window reports no width; keep the columns.
    if (kind == SIZE_MINIMIZED)
        return 0;
    RelayoutInputBoxColumns(InputBox.sizingEdge, LOWORD(lParam), &InputBox.labelWidth, &InputBox.fieldWidth);
    PlaceItemControls();
    return 0;
}

static LRESULT OnInputBoxActivate()
{
    HWND first = InputBox.fields[0];
    if (InputBox.rememberedField == nullptr)
        InputBox.rememberedField = first;
    if (InputBox.rememberedField != nullptr)
        SetFocus(InputBox.rememberedField);
    if (first != nullptr)
        PostMessageW(first, EM_SETSEL, 0, GetWindowTextLengthW(first));
    return 0;
}

static LRESULT OnInputBoxFrameRightClick(HWND hwnd, LPARAM lParam)
{
    TrackPopupAndDestroy(hwnd, BuildInputBoxFrameMenu(), (short)LOWORD(lParam), (short)HIWORD(lParam));
    return 0;
}

static LRESULT OnInputBoxRightClick(HWND hwnd, LPARAM lParam)
{
    InputBox.renameItem = InputBoxItemAt((short)HIWORD(lParam));
    POINT p = ClientPointToScreen(hwnd, lParam);
    TrackPopupAndDestroy(hwnd, BuildInputBoxClientMenu(), p.x, p.y);
    return 0;
}

static LRESULT OnInputBoxDoubleClick(LPARAM lParam)
{
    RenameInputBoxItem(InputBoxItemAt((short)HIWORD(lParam)));
    return 0;
}

static LRESULT OnInputBoxCommand(WPARAM wParam, LPARAM lParam)
{
    if (lParam == 0 && wParam == IDOK) {
        // Enter in a field, turned into IDOK by the dialog handling.
        TakeValueFrom(InputBox.rememberedField);
    } else if (HIWORD(wParam) == EN_SETFOCUS) {
        InputBox.rememberedField = reinterpret_cast<HWND>(lParam);
    } else if (HIWORD(wParam) == EN_KILLFOCUS) {
        TakeValueFrom(reinterpret_cast<HWND>(lParam));
    }
    switch (LOWORD(wParam)) {
    case CMD_INPUT_BOX_DESTROY:
        DestroyInputBox();
        break;
    case CMD_INPUT_BOX_RENAME:
        RenameInputBoxItem(InputBox.renameItem);
        break;
    }
    return 0;
}

LRESULT CALLBACK InputBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_CREATE)
        return OnInputBoxCreate(hwnd);
    // A window that is not (or no longer) the open box is left to the
    // default procedure, so a half-destroyed box touches no state.
    if (hwnd != InputBox.window)
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    LRESULT snapped;
    if (HandleSnapMessage(hwnd, msg, lParam, &snapped))
        return snapped;
    switch (msg) {
    case WM_SIZING:
        return OnInputBoxSizing(hwnd, wParam, reinterpret_cast<RECT *>(lParam));
    case WM_SIZE:
        return OnInputBoxSize(wParam, lParam);
    case WM_ACTIVATE:
        return OnInputBoxActivate();
    case WM_CLOSE:
        DestroyInputBox();
        return 0;
    case WM_NCRBUTTONDOWN:
        return OnInputBoxFrameRightClick(hwnd, lParam);
    case WM_RBUTTONDOWN:
        return OnInputBoxRightClick(hwnd, lParam);
    case WM_LBUTTONDBLCLK:
        return OnInputBoxDoubleClick(lParam);
    case WM_COMMAND:
        return OnInputBoxCommand(wParam, lParam);
    case WM_DESTROY:
        return 0;
    }
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

// ---- Lifecycle ----

// Marks the box closed and drops what belonged to it.  The column widths and
// the sizing edge stay for the next box.
static void ForgetInputBox()
{
    InputBox.window = nullptr;
    for (int i = 0; i < INPUT_BOX_MAX_ITEMS; i++) {
        InputBox.labels[i] = nullptr;
        InputBox.fields[i] = nullptr;
        InputBox.values[i][0] = 0;
    }
    InputBox.itemCount = 0;
    InputBox.rememberedField = nullptr;
}

/* Opens the input box at screen (x, y) with items clamped to 1..30, every
 * value "0", and gives field 0 the focus.  Does nothing while a box is open.
 * Worker thread. */
void ZUL_OpenInputBox(int x, int y, int items)
{
    if (InputBox.window != nullptr)
        return;
    ForgetInputBox();
    InputBox.itemCount = ClampInputBoxItems(items);
    for (int i = 0; i < InputBox.itemCount; i++)
        StoreValue(i, "0");
    SIZE size = InputBoxWindowSize();
    InputBox.opening = 1;
    HWND box = CreateWindowExW(0, ZUL_CLASS_INPUTBOX, L"InputBox", BOX_WINDOW_STYLE, x, y, size.cx, size.cy,
                               App.controlWindow, nullptr, App.instance, nullptr);
    InputBox.opening = 0;
    if (box == nullptr) {
        ForgetInputBox();
        return;
    }
    UpdateWindow(box);
    SetForegroundWindow(box);
    SetFocus(InputBox.fields[0]);
}

/* Destroys the open input box, if any, and frees its values.  The box is
 * marked closed first, so nothing dispatched meanwhile (the error message's
 * own loop included) sees a half-destroyed box or destroys it twice. */
void DestroyInputBox()
{
    HWND box = InputBox.window;
    if (box == nullptr)
        return;
    InputBox.window = nullptr;
    if (!BoxCalls.destroyWindow(box))
        ShowBoxError("DestroyWindow[IB] Error", "ZULKAN Error!");
    ForgetInputBox();
}

void ZUL_SetInputBoxTitle(int item, const char *text)
{
    if (!IsInputBoxItem(item))
        return;
    SetWindowTextAnsi(InputBox.labels[item], LABEL_BLANKS);
    SetWindowTextAnsi(InputBox.labels[item], text != nullptr ? text : "");
}

void ZUL_SetInputBoxInt(int item, int value)
{
    if (!IsInputBoxItem(item))
        return;
    char text[16];
    snprintf(text, sizeof text, "%d", value);
    SetValueAndField(item, text);
}

void ZUL_SetInputBoxDouble(int item, double value)
{
    if (!IsInputBoxItem(item))
        return;
    char text[32];
    FormatDouble10(value, text, sizeof text);
    SetValueAndField(item, text);
}

int ZUL_GetInputBoxInt(int item)
{
    return IsInputBoxItem(item) ? ReadDecimalInt(InputBox.values[item]) : 0;
}

double ZUL_GetInputBoxDouble(int item)
{
    return IsInputBoxItem(item) ? ReadDecimalDouble(InputBox.values[item]) : 0.0;
}

/* The item's value (the text the other getters read) into text, cut to
 * size - 1 bytes at a character boundary of the system code page and always
 * terminated.  0, or 1 (nothing written) for a closed box, a missing item, a
 * null buffer or a size below 1. */
int ZUL_GetInputBoxText(int item, char *text, int size)
{
    if (!IsInputBoxItem(item) || text == nullptr || size < 1)
        return 1;
    CopyWholeCharacters(text, InputBox.values[item], static_cast<size_t>(size) - 1);
    return 0;
}

/* The item's value and its field become text (null: empty), cut to 255
 * bytes at a character boundary.  0, or 1 for a closed box or a missing
 * item. */
int ZUL_SetInputBoxText(int item, const char *text)
{
    if (!IsInputBoxItem(item))
        return 1;
    SetValueAndField(item, text != nullptr ? text : "");
    return 0;
}

/* Sets the label and field column widths (each clamped to 1..16000).  An
 * open box is resized to them at once (its height kept); a closed one keeps
 * them for the next box.  Where the platform's minimum window width makes
 * the box wider, the sizing rule gives the extra width to a column. */
void ZUL_ResizeInputBox(int labelWidth, int fieldWidth)
{
    InputBox.labelWidth = ClampInputBoxColumnWidth(labelWidth);
    InputBox.fieldWidth = ClampInputBoxColumnWidth(fieldWidth);
    if (InputBox.window == nullptr)
        return;
    SIZE size = InputBoxWindowSize();
    RECT current;
    GetWindowRect(InputBox.window, &current);
    SetWindowPos(InputBox.window, nullptr, 0, 0, size.cx, current.bottom - current.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    // Same client width as before sends no WM_SIZE: place the controls here.
    PlaceItemControls();
}
