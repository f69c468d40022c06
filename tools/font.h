// The built-in 8 x 14 bitmap font and the drawing of its characters at an
// image text cursor.  Platform-free: glyphs are drawn into the current image
// with ZUL_PutPixel in LabelColor.  Worker thread only (the image tables).
#ifndef ZUL_FONT_H
#define ZUL_FONT_H

#include <cstddef>

enum {
    FONT_GLYPH_WIDTH = 8,
    FONT_GLYPH_HEIGHT = 14,
    FONT_LINE_ADVANCE = 16,     // lines are 16 rows apart: two blank rows between
    FONT_FIRST_CODE = 0x20,
    FONT_LAST_CODE = 0x7F,
};

// The 14 rows of the glyph of code (row 0 first, bit 7 the leftmost column,
// a set bit is drawn).  Codes 0x20..0x7F have their own glyph (0x7F is
// blank); every other code, which the font does not draw, gives the blank
// glyph of the space.  Never null; the bytes are constant data.
const unsigned char *BuiltinGlyph(int code);

// The image text cursor as the three ints that hold it: x, the left margin
// that a new line returns to, and y, the row just below the characters (a
// glyph covers rows y - 14 .. y - 1).
struct TextCursorRef {
    int *x;
    int *left;
    int *y;
};

// Draws byte c (taken unsigned) at the cursor: 10 starts a new line (y + 16,
// x = left margin) without drawing; other codes outside 0x20..0x7F are
// ignored; any other code sets its glyph's pixels with ZUL_PutPixel in
// LabelColor (outside pixels skipped, the pen follows every set pixel), then
// moves x by 8 and starts a new line when the next glyph would not fit in
// the current image's width.
void DrawCharAt(TextCursorRef cursor, int c);
// DrawCharAt for each of the length bytes of text (zero bytes included).
void DrawTextAt(TextCursorRef cursor, const char *text, std::size_t length);
// Sets the cursor to x (also the left margin) and y and LabelColor to color,
// then draws the zero-terminated text: how the plots write their labels.
void DrawLabelAt(TextCursorRef cursor, int x, int y, int color, const char *text);

#endif
