// Editing arithmetic of line input (see lineedit.h).
#include "text/lineedit.h"
#include "text/textgrid.h"

static const uint16_t kBlank = ' ';
static const uint16_t kTwoBlanks[2] = {' ', ' '};
static const uint16_t kCaret = '_';

void StartLineEdit(LineEdit *edit, unsigned int now)
{
    edit->length = 0;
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

static void UnwrapLine(LineEdit *edit, TextSlot *slot, int x)
{
    slot->cursorX = x;
    edit->wrapCount--;
    slot->cursorY -= slot->cellHeight;
}

static void EraseLastChar(LineEdit *edit, TextSlot *slot, const EditSurface *out)
{
    BlankCaret(slot, out);
    edit->length--;
    const int w = CharCells(edit->line[edit->length]);
    edit->line[edit->length] = 0;
    if (edit->wrapCount > 0 && slot->cursorX == 0)
        UnwrapLine(edit, slot, edit->savedX[edit->wrapCount]);
    else
        slot->cursorX -= w * slot->cellWidth;
    // Two blanks rather than one ideographic space for a full-width
    // character: the OEM font of a system without a double-byte code page
    // has no glyph for U+3000 and would leave a box behind.
    out->draw(out->context, slot->cursorX, slot->cursorY, kTwoBlanks, w, w);
    // A full-width character that had been moved whole to a new line: the
    // saved x lies at or past the right edge.
    if (w == 2 && edit->wrapCount > 0 && slot->cursorX == 0 && edit->savedX[edit->wrapCount] >= slot->width)
        UnwrapLine(edit, slot, edit->savedX[edit->wrapCount] - 2 * slot->cellWidth);
}

static void AppendChar(LineEdit *edit, TextSlot *slot, const EditSurface *out, uint16_t c)
{
    const int t = CharCells(c);
    if (t == 2 && slot->cursorX > slot->width - 2 * slot->cellWidth) {
        BlankCaret(slot, out);
        WrapLine(edit, out, slot->cursorX + 2 * slot->cellWidth);
    }
    out->draw(out->context, slot->cursorX, slot->cursorY, &c, 1, t);
    if (slot->cursorX + t * slot->cellWidth > slot->width - slot->cellWidth)
        WrapLine(edit, out, slot->cursorX);
    else
        slot->cursorX += t * slot->cellWidth;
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
