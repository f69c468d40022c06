// Editing arithmetic of line input (see lineedit.h).
#include "text/lineedit.h"
#include "text/textgrid.h"

static const uint16_t kBlank = ' ';
static const uint16_t kTwoBlanks[2] = {' ', ' '};
static const uint16_t kCaret = '_';

void StartLineEdit(LineEdit *edit, unsigned int now)
{
    edit->length = 0;
    edit->startX = 0;
    edit->line[0] = 0;
    edit->wrapCount = 0;
    edit->caretPhase = 1;
    edit->caretRedraw = 1;
    edit->lastToggle = now;
}

static void DrawCaret(LineEdit *edit, TextSlot *slot, const EditSurface *out)
{
    const uint16_t glyph = edit->caretPhase ? kCaret : kBlank;
    out->draw(out->context, slot->cursorX, slot->cursorY, &glyph, 1, 1);
    edit->caretRedraw = 0;
}

static void BlankCaret(TextSlot *slot, const EditSurface *out)
{
    out->draw(out->context, slot->cursorX, slot->cursorY, &kBlank, 1, 1);
}

static void WrapLine(LineEdit *edit, const EditSurface *out, int savedX)
{
    if (edit->wrapCount < LINE_MAX_WRAPS)
        edit->wrapCount++;
    edit->savedX[edit->wrapCount] = savedX;
    if (out->newLine(out->context))
        out->invalidateAll(out->context);
}

// Where a character of t cells typed at x goes.  It moves whole to a new
// line first when it is full-width and does not fit; behind it the cursor
// goes to a new line when no cell is left there for the caret.
struct EchoPlace {
    int wrapBefore;
    int x;              // where it is drawn
    int wrapAfter;
    int nextX;          // cursor x behind it when it does not wrap after
};

static EchoPlace PlaceOfChar(const TextSlot *slot, int x, int t)
{
    EchoPlace p;
    p.wrapBefore = t == 2 && x > slot->width - 2 * slot->cellWidth;
    p.x = p.wrapBefore ? 0 : x;
    p.wrapAfter = p.x + t * slot->cellWidth > slot->width - slot->cellWidth;
    p.nextX = p.x + t * slot->cellWidth;
    return p;
}

// Draws, on the cursor's line, the characters of the line that were echoed
// on line `row` of the input (0 the line where it began).
static void RedrawInputRow(const LineEdit *edit, const TextSlot *slot, const EditSurface *out, int row)
{
    int x = edit->startX, r = 0;
    for (int i = 0; i < edit->length && r <= row; i++) {
        const uint16_t c = edit->line[i];
        const int t = CharCells(c);
        const EchoPlace p = PlaceOfChar(slot, x, t);
        r += p.wrapBefore;
        if (r == row)
            out->draw(out->context, p.x, slot->cursorY, &c, 1, t);
        r += p.wrapAfter;
        x = p.wrapAfter ? 0 : p.nextX;
    }
}

// Back to the end of the previous line of the input.  When that line has
// scrolled out of the window, the cursor stays on the top line and the
// previous line is drawn there again (the line left is empty by now).
static void UnwrapLine(LineEdit *edit, TextSlot *slot, const EditSurface *out, int x)
{
    slot->cursorX = x;
    edit->wrapCount--;
    if (slot->cursorY >= slot->cellHeight)
        slot->cursorY -= slot->cellHeight;
    else
        RedrawInputRow(edit, slot, out, edit->wrapCount);
}

static void EraseLastChar(LineEdit *edit, TextSlot *slot, const EditSurface *out)
{
    BlankCaret(slot, out);
    edit->length--;
    const int w = CharCells(edit->line[edit->length]);
    edit->line[edit->length] = 0;
    if (edit->wrapCount > 0 && slot->cursorX == 0)
        UnwrapLine(edit, slot, out, edit->savedX[edit->wrapCount]);
    else
        slot->cursorX -= w * slot->cellWidth;
    // Two blanks rather than one ideographic space for a full-width
    // character: the OEM font of a system without a double-byte code page
    // has no glyph for U+3000 and would leave a box behind.
    out->draw(out->context, slot->cursorX, slot->cursorY, kTwoBlanks, w, w);
    // A full-width character that had been moved whole to a new line: the
    // saved x lies at or past the right edge.
    if (w == 2 && edit->wrapCount > 0 && slot->cursorX == 0 && edit->savedX[edit->wrapCount] >= slot->width)
        UnwrapLine(edit, slot, out, edit->savedX[edit->wrapCount] - 2 * slot->cellWidth);
}

static void AppendChar(LineEdit *edit, TextSlot *slot, const EditSurface *out, uint16_t c)
{
    const int t = CharCells(c);
    if (edit->length == 0)
        edit->startX = slot->cursorX;
    const EchoPlace p = PlaceOfChar(slot, slot->cursorX, t);
    if (p.wrapBefore) {
        BlankCaret(slot, out);
        WrapLine(edit, out, slot->cursorX + 2 * slot->cellWidth);
    }
    out->draw(out->context, slot->cursorX, slot->cursorY, &c, 1, t);
    if (p.wrapAfter)
        WrapLine(edit, out, slot->cursorX);
    else
        slot->cursorX = p.nextX;
    edit->line[edit->length++] = c;
    edit->line[edit->length] = 0;
    DrawCaret(edit, slot, out);
}

void EditLineChar(LineEdit *edit, TextSlot *slot, const EditSurface *out, uint16_t c)
{
    if (c == 8) {
        if (edit->length > 0)
            EraseLastChar(edit, slot, out);
    } else if (c != 0 && edit->length < LINE_MAX_CHARS) {
        AppendChar(edit, slot, out, c);
        return;
    }
    if (edit->caretRedraw)
        DrawCaret(edit, slot, out);
}

void BlinkCaret(LineEdit *edit, unsigned int now)
{
    if (now - edit->lastToggle > CARET_PHASE_MS) {
        edit->caretPhase = !edit->caretPhase;
        edit->caretRedraw = 1;
        edit->lastToggle = now;
    }
}

void FinishLineEdit(LineEdit *edit, TextSlot *slot, const EditSurface *out)
{
    BlankCaret(slot, out);
    if (out->newLine(out->context))
        out->invalidateAll(out->context);
    edit->line[edit->length] = 0;
}
