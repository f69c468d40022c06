// Character grid of the text windows: cell widths, the new-line cursor step,
// the wrap walk of printing, the colour stack and the cut of formatted text.
// Platform-free: works on the plain fields of a TextSlot.
#ifndef ZUL_TEXTGRID_H
#define ZUL_TEXTGRID_H

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include "zulkan.h"

// Size of the formatting buffer of printing; the text itself is at most one
// byte less.
enum { PRINT_BUFFER_BYTES = 4096 };

// Cells a UTF-16 character takes: 1 below 0x80, else 2 (full width).
int CharCells(unsigned int c);

// Moves the cursor to the start of the next line.  Returns 1 when the buffer
// has to scroll up by one line: the strip from y = cellHeight of height
// *copyHeight moves to y = 0, and everything from the (already raised)
// cursorY down to the bottom is to be cleared.
int NewLineCursor(TextSlot *slot, int *copyHeight);

// Walk of one printed text over the grid: it is cut into runs, each drawn
// with one call at the cursor, and each run but the last ends in a line feed
// or a wrap.
struct PrintWalk {
    const uint16_t *text;
    int length;
    int width;          // window width in pixels
    int cellWidth;
    int pos;            // next character to look at
    int px;             // pen x after the characters taken so far
    int forceFirst;     // the character at pos was wrapped and goes in as is
};
struct PrintRun {
    int start;          // index of the first character
    int count;          // characters to draw (may be 0)
    int lineBreak;      // 1: a new line follows the run
};
void StartPrintWalk(PrintWalk *walk, const uint16_t *text, int length, int cursorX, int width, int cellWidth);
// Next run; 0 when nothing is left to draw or to break.  After the last run
// walk->px is the new cursor x.
int NextPrintRun(PrintWalk *walk, PrintRun *run);

// The colour stack of a slot (8 entries, entry 0 the most recent).
void PushSlotColors(TextSlot *slot, int textColor, int backColor);
void PopSlotColors(TextSlot *slot);
// Colours of a newly opened window: white on black, stacks filled alike.
void ResetSlotColors(TextSlot *slot);

// Formats into out (PRINT_BUFFER_BYTES bytes).  Output longer than
// PRINT_BUFFER_BYTES - 1 bytes is cut there or one byte earlier, so that no
// double-byte character is split; fitLength tells where (AnsiFitLength on
// Windows).  Returns the length of the text in out; 0 on a formatting error
// or a NULL format.
size_t FormatPrintText(char *out, size_t (*fitLength)(const char *, size_t), const char *format, va_list args);

#endif
