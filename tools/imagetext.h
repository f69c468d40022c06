// Text in images, Win32 side: the built-in font at the process-wide image
// text cursor and TrueType text in the text-tool font and colour.  All draw
// into the current image.  Worker thread only.
#ifndef ZUL_IMAGETEXT_H
#define ZUL_IMAGETEXT_H

#include <windows.h>
#include "tools/font.h"

// The text tools' state: the TrueType font and colour and the image text
// cursor (set at start-up by ZUL_Run).
struct ImageTextState {
    HFONT trueTypeFont;
    int trueTypeColor;          // 0x00RRGGBB
    int textCursorX, textCursorLeft, textCursorY;
};
extern ImageTextState ImageText;

// The process-wide image text cursor (x, left margin, y).
TextCursorRef ImageTextCursor();

// One TrueType character or control code: 1/2 italic on/off, 3/4 bold or
// normal weight, 5/6 underline on/off, 10 new line (y + cell height, x =
// left margin), other codes below 32 ignored.  A code of 256 or more is a
// double-byte character (lead byte in the high byte).  The character cell's
// top-left corner is (x, y - cell height + 1); x then moves by the
// character's advance.  No wrapping.
void TtDrawChar(int code);
// TtDrawChar for each character of s, a lead byte combined with the byte
// after it; a lead byte just before the terminator ends the string.
void TtDrawString(const char *s);
// Cell width = width / 2, cell height = height; the text-tool font is made
// again at that size.  1 when the font could not be created, else 0.
int TtSetFontSize(int width, int height);
// The cell size the text-tool font was last sized for (8 x 16 at start).
void TtCellSize(int *width, int *height);

#endif
