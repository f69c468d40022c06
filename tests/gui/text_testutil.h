// Helpers of the text window tests: snapshots of a back buffer read on the
// worker thread under the buffer lock, and checks of what a cell shows.
#ifndef ZUL_TEXT_TESTUTIL_H
#define ZUL_TEXT_TESTUTIL_H

#include <windows.h>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include "harness.h"
#include "text/text.h"

namespace textutil {

inline TextSlot &Slot(int index)
{
    return ZUL_TextSlots[index];
}

// One ZUL_Input running on the worker (or the main thread) while the driver
// types.  The line is in buffer once Finish() is true, that is once ZUL_Input
// has returned: the input mark goes to 0 before the line is written there, so
// the mark (gui::TypeLine's return) does not tell it.  The buffer and the flag
// live as long as the call that writes them, even when a test ends early.
struct PendingInput {
    struct Line {
        char text[300];
        std::atomic<int> done{0};
    };
    std::shared_ptr<Line> line = std::make_shared<Line>();
    char *buffer = line->text;
    std::atomic<int> &done = line->done;

    void Start(bool onMainThread = false)
    {
        memset(buffer, 'q', sizeof line->text);
        buffer[sizeof line->text - 1] = 0;
        done = 0;
        std::shared_ptr<Line> held = line;
        auto read = [held] {
            ZUL_Input(held->text);
            held->done = 1;
        };
        if (onMainThread)
            gui::OnMainAsync(read);
        else
            gui::OnWorkerAsync(read);
    }
    bool Finish(int timeoutMs = 5000)
    {
        return gui::WaitFor([this] { return done.load() == 1; }, timeoutMs);
    }
};

// Pixels 0x00RRGGBB, row after row, top row first.
struct Snapshot {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    uint32_t At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x] & 0xFFFFFF; }
};

// Copies a back buffer (or a window's client area) into a DIB section.
inline Snapshot CopyFromDc(HDC source, int width, int height)
{
    Snapshot snap;
    snap.width = width;
    snap.height = height;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void *bits = nullptr;
    HDC mem = CreateCompatibleDC(source);
    HBITMAP dib = CreateDIBSection(mem, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, source, 0, 0, SRCCOPY);
    GdiFlush();
    const uint32_t *p = static_cast<const uint32_t *>(bits);
    snap.pixels.assign(p, p + static_cast<size_t>(width) * height);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    return snap;
}

inline Snapshot BackBuffer(int index)
{
    Snapshot snap;
    gui::OnWorker([&] {
        LockTextBuffers();
        const TextSlot &s = ZUL_TextSlots[index];
        if (s.used)
            snap = CopyFromDc(s.hdcMem, s.width, s.height);
        UnlockTextBuffers();
    });
    return snap;
}

// Pixels of a rectangle (clipped to the snapshot) that have the colour.
inline int CountColor(const Snapshot &snap, int x, int y, int w, int h, uint32_t color)
{
    int n = 0;
    for (int j = y; j < y + h && j < snap.height; j++)
        for (int i = x; i < x + w && i < snap.width; i++)
            if (j >= 0 && i >= 0 && snap.At(i, j) == color)
                n++;
    return n;
}

// Pixels of the rectangle that are not the colour.
inline int CountOther(const Snapshot &snap, int x, int y, int w, int h, uint32_t color)
{
    int n = 0;
    for (int j = y; j < y + h && j < snap.height; j++)
        for (int i = x; i < x + w && i < snap.width; i++)
            if (j >= 0 && i >= 0 && snap.At(i, j) != color)
                n++;
    return n;
}

// Cell (column, row) of slot index, `cells` cells wide.
struct Cell {
    int x, y, w, h;
};
inline Cell CellAt(int index, int column, int row, int cells = 1)
{
    const TextSlot &s = ZUL_TextSlots[index];
    return {column * s.cellWidth, row * s.cellHeight, cells * s.cellWidth, s.cellHeight};
}
inline Cell CellAtPixel(int index, int x, int y, int cells = 1)
{
    const TextSlot &s = ZUL_TextSlots[index];
    return {x, y, cells * s.cellWidth, s.cellHeight};
}

// The OEM font may be an antialiased TrueType face (it is under Wine), so a
// glyph pixel is the text colour blended over the background, channel by
// channel and not linearly.  A pixel counts as drawn in the colour when every
// channel lies between background and colour, one channel has moved at least
// minT of the way and none less than a quarter of that.
inline bool Tinted(uint32_t pixel, uint32_t color, uint32_t back, double minT = 0.35)
{
    double tMax = 0.0, tMin = 1.0;
    bool any = false;
    for (int k = 0; k < 3; k++) {
        int p = (pixel >> (8 * k)) & 0xFF, c = (color >> (8 * k)) & 0xFF, b = (back >> (8 * k)) & 0xFF;
        int lo = c < b ? c : b, hi = c < b ? b : c;
        if (p < lo - 8 || p > hi + 8)
            return false;
        if (c == b)
            continue;
        any = true;
        double t = static_cast<double>(p - b) / (c - b);
        tMax = t > tMax ? t : tMax;
        tMin = t < tMin ? t : tMin;
    }
    return any && tMax >= minT && tMin >= minT / 4;
}

inline int CountTinted(const Snapshot &snap, const Cell &c, uint32_t color, uint32_t back = 0, double minT = 0.35)
{
    int n = 0;
    for (int j = c.y; j < c.y + c.h && j < snap.height; j++)
        for (int i = c.x; i < c.x + c.w && i < snap.width; i++)
            if (j >= 0 && i >= 0 && Tinted(snap.At(i, j), color, back, minT))
                n++;
    return n;
}
// Something was drawn in the cell in this colour over the background.
inline bool Shows(const Snapshot &snap, const Cell &c, uint32_t color, uint32_t back = 0)
{
    return CountTinted(snap, c, color, back) > 0;
}
// Every pixel of the cell is a blend of the background and the colour.
inline bool OnlyIn(const Snapshot &snap, const Cell &c, uint32_t color, uint32_t back = 0)
{
    return CountTinted(snap, c, color, back, 0.0) == c.w * c.h;
}
// The cell is all black.
inline bool Blank(const Snapshot &snap, const Cell &c)
{
    return CountOther(snap, c.x, c.y, c.w, c.h, 0x000000) == 0;
}
inline bool BufferBlack(const Snapshot &snap)
{
    return CountOther(snap, 0, 0, snap.width, snap.height, 0x000000) == 0;
}

inline void OpenOnWorker(int index, int x, int y, int width, int height, int *result = nullptr)
{
    gui::OnWorker([=] {
        int r = ZUL_OpenTextWindow(index, x, y, width, height);
        if (result != nullptr)
            *result = r;
    });
}

// Opens text window index at (x, y) with room for `columns` cells on a line
// and `lines` lines of the font it measures (fonts differ from machine to
// machine): opened once to learn the cell, then again at that size.
inline void OpenInCells(int index, int x, int y, int columns, int lines)
{
    OpenOnWorker(index, x, y, 100, 100);
    const int cw = ZUL_TextSlots[index].cellWidth, ch = ZUL_TextSlots[index].cellHeight;
    gui::OnWorker([=] { ZUL_DestroyTextWindow(index); });
    // A line is used only when it ends strictly above the bottom edge.
    OpenOnWorker(index, x, y, columns * cw, lines * ch + 1);
}

inline void PrintOnWorker(const char *text)
{
    gui::OnWorker([=] { ZUL_Printf("%s", text); });
}

// Size in bytes of a file (a text window's log), -1 when it cannot be opened.
inline long FileSize(const char *path)
{
    FILE *f = fopen(path, "rb");
    if (f == nullptr)
        return -1;
    fseek(f, 0, SEEK_END);
    long n = ftell(f);
    fclose(f);
    return n;
}

}  // namespace textutil

#endif
