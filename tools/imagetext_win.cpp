// Text in images: the built-in font at the image text cursor, TrueType text
// in the text-tool font, and the "Draw Text", TrueType "Draw" and
// "Font Change" commands.
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include "image/image.h"
#include <commdlg.h>
#include "tools/commands.h"
#include "base/base.h"
#include "text/textgrid.h"
#include "tools/imagetext.h"
#include "tools/pointinput.h"
#include "tools/tools.h"

// Cell size the text-tool font was last sized for.
ImageTextState ImageText;
static int CellWidth = 8;
static int CellHeight = 16;

TextCursorRef ImageTextCursor()
{
    return {&ImageText.textCursorX, &ImageText.textCursorLeft, &ImageText.textCursorY};
}

/* Formats like printf into 4096 bytes and draws the result with the
 * built-in font at the image text cursor into the current image.  Longer
 * output is cut as ZUL_Printf cuts it: after at most 4095 bytes, never
 * inside a double-byte character.  Worker thread. */
extern "C" void ZUL_ImagePrintf(const char *format, ...)
{
    char text[PRINT_BUFFER_BYTES];
    va_list args;
    va_start(args, format);
    size_t length = FormatPrintText(text, AnsiFitLength, format, args);
    va_end(args);
    DrawTextAt(ImageTextCursor(), text, length);
}

// ---- TrueType text -----------------------------------------------------------

static COLORREF ColorWordToColorref(int color)
{
    return RGB((color >> 16) & 0xFF, (color >> 8) & 0xFF, color & 0xFF);
}

// The text-tool font's description; when there is no font (its creation
// failed) the description it was made from at start-up, at the cell size.
static void ReadTextFontDescription(LOGFONTW *font)
{
    if (ImageText.trueTypeFont && GetObjectW(ImageText.trueTypeFont, sizeof *font, font) > 0)
        return;
    ZeroMemory(font, sizeof *font);
    font->lfHeight = CellHeight;
    font->lfWidth = CellWidth;
    font->lfWeight = FW_DONTCARE;
    font->lfCharSet = DEFAULT_CHARSET;
    font->lfOutPrecision = OUT_TT_ONLY_PRECIS;
    font->lfClipPrecision = CLIP_DEFAULT_PRECIS;
    font->lfQuality = DEFAULT_QUALITY;
    font->lfPitchAndFamily = DEFAULT_PITCH;
    lstrcpynW(font->lfFaceName, L"\xFF2D\xFF33 \x30B4\x30B7\x30C3\x30AF", LF_FACESIZE);  // "ＭＳ ゴシック"
}

// Deletes the text-tool font and creates it from the description; it stays
// null when the creation fails.
static void ReplaceTextFont(const LOGFONTW *font)
{
    if (ImageText.trueTypeFont)
        DeleteObject(ImageText.trueTypeFont);
    ImageText.trueTypeFont = CreateFontIndirectW(font);
}

static void ChangeTextFontStyle(int code)
{
    LOGFONTW font;
    ReadTextFontDescription(&font);
    switch (code) {
    case 1: font.lfItalic = TRUE; break;
    case 2: font.lfItalic = FALSE; break;
    case 3: font.lfWeight = FW_BOLD; break;
    case 4: font.lfWeight = FW_NORMAL; break;
    case 5: font.lfUnderline = TRUE; break;
    case 6: font.lfUnderline = FALSE; break;
    }
    ReplaceTextFont(&font);
}

// The wide character of a one- or two-byte ANSI code; 0 when it has none.
static wchar_t WideOfCode(int code)
{
    char bytes[2];
    int count = 0;
    if (code >= 256)
        bytes[count++] = static_cast<char>((code >> 8) & 0xFF);
    bytes[count++] = static_cast<char>(code & 0xFF);
    // Two bytes that are not one character of the code page give two wide
    // characters: the first stands for the code.
    wchar_t wide[2] = {0, 0};
    if (MultiByteToWideChar(CP_ACP, 0, bytes, count, wide, 2) < 1)
        return 0;
    return wide[0];
}

// The character's full advance in the device context's selected font.
static int CharacterAdvance(HDC dc, wchar_t wide)
{
    ABC abc;
    if (GetCharABCWidthsW(dc, wide, wide, &abc))
        return abc.abcA + static_cast<int>(abc.abcB) + abc.abcC;
    INT width = 0;
    GetCharWidth32W(dc, wide, wide, &width);
    return width;
}

// The words of a 32-bit image's rectangle, kept while the platform draws a
// character into it, so that the pixels it draws can be told from those it
// leaves: the platform's text output may write another fourth byte.
struct CellWords {
    int left, top, right, bottom;
    unsigned *words;  // (right - left) * (bottom - top), row by row
};

// The rectangle clipped to the image and its words; no words for an 8-bit
// image, an empty rectangle or when the memory cannot be had.
static CellWords KeepCellWords(int index, int left, int top, int right, int bottom)
{
    const ImageSlot &slot = ZUL_ImageSlots[index];
    CellWords cell = {left < 0 ? 0 : left, top < 0 ? 0 : top, right > slot.width ? slot.width : right,
                      bottom > slot.height ? slot.height : bottom, nullptr};
    if (slot.bits != 32 || cell.left >= cell.right || cell.top >= cell.bottom)
        return cell;
    const size_t width = static_cast<size_t>(cell.right - cell.left);
    cell.words = static_cast<unsigned *>(malloc(sizeof(unsigned) * width * static_cast<size_t>(cell.bottom - cell.top)));
    if (!cell.words)
        return cell;
    for (int y = cell.top; y < cell.bottom; y++)
        memcpy(cell.words + static_cast<size_t>(y - cell.top) * width,
               ZUL_Pixels32[index] + static_cast<size_t>(y) * slot.width + cell.left, sizeof(unsigned) * width);
    return cell;
}

// The pixels of the cell the platform changed become colour words; the
// others keep their whole words.  Frees the kept words.
static void FinishCellWords(int index, CellWords *cell)
{
    if (!cell->words)
        return;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    const size_t width = static_cast<size_t>(cell->right - cell->left);
    for (int y = cell->top; y < cell->bottom; y++) {
        unsigned *row = ZUL_Pixels32[index] + static_cast<size_t>(y) * slot.width + cell->left;
        const unsigned *before = cell->words + static_cast<size_t>(y - cell->top) * width;
        for (size_t x = 0; x < width; x++)
            if (row[x] != before[x])
                row[x] &= 0x00FFFFFFu;
    }
    free(cell->words);
    cell->words = nullptr;
}

static void DrawTrueTypeCharacter(int code)
{
    const int index = ZUL_CurrentImage;
    if (!ImageSlotUsed(index))
        return;
    const wchar_t wide = WideOfCode(code);
    if (wide == 0)
        return;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    HDC dc = slot.hdcMem;
    const int x = ImageText.textCursorX, top = ImageText.textCursorY - CellHeight + 1;
    SetTextColor(dc, ColorWordToColorref(ImageText.trueTypeColor));
    SetBkMode(dc, TRANSPARENT);
    HGDIOBJ previous = ImageText.trueTypeFont ? SelectObject(dc, ImageText.trueTypeFont) : nullptr;
    const int advance = CharacterAdvance(dc, wide);
    // The cell with room for italic overhang either side.
    const int margin = CellHeight + CellWidth;
    GdiFlush();
    CellWords cell = KeepCellWords(index, x - margin, top, x + advance + margin, ImageText.textCursorY + 1 + CellHeight / 2);
    TextOutW(dc, x, top, &wide, 1);
    if (previous)
        SelectObject(dc, previous);
    GdiFlush();
    FinishCellWords(index, &cell);
    ImageText.textCursorX += advance;
}

void TtDrawChar(int code)
{
    if (code == 10) {
        ImageText.textCursorY += CellHeight;
        ImageText.textCursorX = ImageText.textCursorLeft;
        return;
    }
    if (code >= 1 && code <= 6) {
        ChangeTextFontStyle(code);
        return;
    }
    if (code < 32)
        return;
    DrawTrueTypeCharacter(code);
}

static bool IsLeadByteOfText(unsigned char c)
{
    return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
}

void TtDrawString(const char *s)
{
    const unsigned char *p = reinterpret_cast<const unsigned char *>(s);
    while (*p) {
        if (IsLeadByteOfText(*p)) {
            if (p[1] == 0)
                return;
            TtDrawChar(p[0] * 256 + p[1]);
            p += 2;
        } else {
            TtDrawChar(*p++);
        }
    }
}

int TtSetFontSize(int width, int height)
{
    CellWidth = width / 2;
    CellHeight = height;
    LOGFONTW font;
    ReadTextFontDescription(&font);
    font.lfHeight = CellHeight;
    font.lfWidth = CellWidth;
    ReplaceTextFont(&font);
    return ImageText.trueTypeFont ? 0 : 1;
}

void TtCellSize(int *width, int *height)
{
    *width = CellWidth;
    *height = CellHeight;
}

// ---- Commands ----------------------------------------------------------------

// Prompts "Text>" in the current text window and reads the typed line
// (empty when cancelled or when no text window is open).
static void ReadTextLine(char *line)
{
    line[0] = 0;
    ZUL_ShowTextWindow();
    ZUL_Printf("Text>");
    ZUL_Input(line);
}

static void InvalidateCurrentImage()
{
    const int index = ZUL_CurrentImage;
    if (ImageSlotUsed(index))
        InvalidateRect(ZUL_ImageSlots[index].hwnd, nullptr, FALSE);
}

// "Draw Text": the typed line in the built-in font in the drawing colour,
// standing on the clicked row.
void DrawTextCommand(HWND hwnd, int)
{
    int x, y;
    if (PickPoint(SelectImageOfWindow(hwnd), &x, &y) != 0)
        return;
    char line[256];
    ReadTextLine(line);
    ImageText.textCursorX = ImageText.textCursorLeft = x;
    ImageText.textCursorY = y;
    LabelColor = DrawingColor;
    ZUL_ImagePrintf("%s", line);
    InvalidateCurrentImage();
}

// TrueType "Draw": the typed line in a font as high as the dragged
// rectangle, its first cell at the rectangle's top-left corner.
void TrueTypeDrawCommand(HWND hwnd, int)
{
    int x0, y0, x1, y1;
    if (PickRectangle(SelectImageOfWindow(hwnd), &x0, &y0, &x1, &y1) != 0)
        return;
    char line[256];
    ReadTextLine(line);
    ImageText.textCursorY = y1;
    ImageText.textCursorX = ImageText.textCursorLeft = x0;
    TtSetFontSize(x1 - x0 + 1, y1 - y0 + 1);
    TtDrawString(line);
    InvalidateCurrentImage();
}

// "Font Change": the platform's font dialog over the text-tool font; the
// font is made again from what the dialog left, confirmed or not.
void FontChangeCommand(HWND hwnd, int)
{
    SelectImageOfWindow(hwnd);
    LOGFONTW font;
    ReadTextFontDescription(&font);
    if (ImageText.trueTypeFont)
        DeleteObject(ImageText.trueTypeFont);
    ImageText.trueTypeFont = nullptr;
    CHOOSEFONTW choose;
    ZeroMemory(&choose, sizeof choose);
    choose.lStructSize = sizeof choose;
    choose.hwndOwner = hwnd;
    choose.lpLogFont = &font;
    choose.Flags = CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT | CF_EFFECTS | CF_SCRIPTSONLY;
    // A cancelled dialog should leave the description as it was; some
    // platforms' dialogs write their first face into it all the same, so
    // the description read before the dialog is used then.
    const LOGFONTW before = font;
    if (!ChooseFontW(&choose))
        font = before;
    ImageText.trueTypeFont = CreateFontIndirectW(&font);
}
