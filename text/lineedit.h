// Editing arithmetic of line input: echo, caret, wrap at the right edge and
// Backspace across wrapped lines.  Platform-free: it moves the cursor of a
// TextSlot and draws through a small table of functions.
#ifndef ZUL_LINEEDIT_H
#define ZUL_LINEEDIT_H

#include <cstdint>
#include "zulkan.h"

enum {
    LINE_MAX_CHARS = 255,
    // A full-width character can wrap twice in a window narrower than three
    // cells (once before it, once behind it), so the wrap list holds two
    // entries per character.
    LINE_MAX_WRAPS = 2 * LINE_MAX_CHARS,
    CARET_PHASE_MS = 200,
};

// Where line input draws: the back buffer of one text window.
struct EditSurface {
    void *context;
    // Draws count characters at (x, y) and invalidates the cells they cover.
    void (*draw)(void *context, int x, int y, const uint16_t *text, int count, int cells);
    // New line of the window (moves the slot's cursor); 1 when it scrolled.
    int (*newLine)(void *context);
    // Invalidates the whole client area.
    void (*invalidateAll)(void *context);
};

struct LineEdit {
    uint16_t line[LINE_MAX_CHARS + 1];
    int length;
    int startX;                         // cursor x where the first character went
    int wrapCount;
    int savedX[LINE_MAX_WRAPS + 1];     // entry k for wrap k (1-based)
    int caretPhase;                     // 1 "_", 0 blank
    int caretRedraw;
    unsigned int lastToggle;
};

void StartLineEdit(LineEdit *edit, unsigned int now);
// One character taken from the key queue (0 when none): Backspace, a
// printable character, or nothing; redraws the caret when it is due.
// Backspace back onto a line of the input that has scrolled out of the
// window keeps the cursor on the top line and draws that line's characters
// there again, so what is typed stays in view.
void EditLineChar(LineEdit *edit, TextSlot *slot, const EditSurface *out, uint16_t c);
// Toggles the caret phase when it has been shown for longer than its phase.
void BlinkCaret(LineEdit *edit, unsigned int now);
// Enter: blanks the caret and moves to the next line; terminates the line.
void FinishLineEdit(LineEdit *edit, TextSlot *slot, const EditSurface *out);

#endif
