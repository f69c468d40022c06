// Character grid arithmetic of the text windows (see textgrid.h).
#include "text/textgrid.h"
#include <cstdio>
#include <cstring>

int CharCells(unsigned int c)
{
    return c < 0x80 ? 1 : 2;
}

int NewLineCursor(TextSlot *slot, int *copyHeight)
{
    slot->cursorY += slot->cellHeight;
    slot->cursorX = 0;
    // A line is used only when it ends strictly above the bottom edge.
    if (slot->cursorY + slot->cellHeight < slot->height) {
        *copyHeight = 0;
        return 0;
    }
    *copyHeight = slot->cursorY - slot->cellHeight;
    slot->cursorY -= slot->cellHeight;
    return 1;
}

void StartPrintWalk(PrintWalk *walk, const uint16_t *text, int length, int cursorX, int width, int cellWidth)
{
    walk->text = text;
    walk->length = length;
    walk->width = width;
    walk->cellWidth = cellWidth;
    walk->pos = 0;
    walk->px = cursorX;
    walk->forceFirst = 0;
}

int NextPrintRun(PrintWalk *walk, PrintRun *run)
{
    run->start = walk->pos;
    run->count = 0;
    run->lineBreak = 0;
    while (walk->pos < walk->length) {
        uint16_t c = walk->text[walk->pos];
        if (c == '\n') {
            walk->pos++;
            walk->px = 0;
            walk->forceFirst = 0;
            run->lineBreak = 1;
            return 1;
        }
        int step = CharCells(c) * walk->cellWidth;
        if (!walk->forceFirst && walk->px + step > walk->width) {
            // The character starts the next line; it must not wrap again
            // there even when it is wider than the window.
            walk->px = 0;
            walk->forceFirst = 1;
            run->lineBreak = 1;
            return 1;
        }
        walk->forceFirst = 0;
        walk->px += step;
        walk->pos++;
        run->count++;
    }
    return run->count > 0;
}

void PushSlotColors(TextSlot *slot, int textColor, int backColor)
{
    for (int i = 7; i > 0; i--) {
        slot->textColorStack[i] = slot->textColorStack[i - 1];
        slot->backColorStack[i] = slot->backColorStack[i - 1];
    }
    slot->textColorStack[0] = slot->textColor;
    slot->backColorStack[0] = slot->backColor;
    slot->textColor = textColor;
    slot->backColor = backColor;
}

void PopSlotColors(TextSlot *slot)
{
    slot->textColor = slot->textColorStack[0];
    slot->backColor = slot->backColorStack[0];
    // Entry 7 keeps its value, so the oldest colours repeat once the stack
    // has been emptied.
    for (int i = 0; i < 7; i++) {
        slot->textColorStack[i] = slot->textColorStack[i + 1];
        slot->backColorStack[i] = slot->backColorStack[i + 1];
    }
}

void ResetSlotColors(TextSlot *slot)
{
    slot->textColor = 0xFFFFFF;
    slot->backColor = 0x000000;
    for (int i = 0; i < 8; i++) {
        slot->textColorStack[i] = 0xFFFFFF;
        slot->backColorStack[i] = 0x000000;
    }
}

size_t FormatPrintText(char *out, size_t (*fitLength)(const char *, size_t), const char *format, va_list args)
{
    // One byte more than the result can hold, so that the character that
    // crosses the limit is complete and the cut can see where it starts.
    char spill[PRINT_BUFFER_BYTES + 1];
    int n = format != nullptr ? vsnprintf(spill, sizeof spill, format, args) : -1;
    if (n < 0) {
        out[0] = 0;
        return 0;
    }
    size_t len = fitLength(spill, PRINT_BUFFER_BYTES - 1);
    memcpy(out, spill, len);
    out[len] = 0;
    return len;
}
