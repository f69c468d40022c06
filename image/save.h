// Saving pixels through the codec (image/save_win.cpp).
#ifndef ZUL_IMAGE_SAVE_H
#define ZUL_IMAGE_SAVE_H

#include <windows.h>
#include "image/codec.h"

// Encodes a top-down 32-bit picture (0x00RRGGBB words, 4 * width apart) into path as format
// (ZUL_FORMAT_*): GIF indexed first exactly as the framework's own save does, JPEG at
// jpegQuality, dpi recorded when > 0. Written under a temporary name beside path with every
// write checked and flushed, renamed over path only when complete; a fault inside the codec is a
// failed save. 0 saved; 1 failed, path untouched and no temporary file left.
int SavePixelsToFile(const wchar_t *path, int format, const unsigned *pixels, int width, int height, double dpi, int jpegQuality);
// An 8-bit top-down section and its header with a 256-entry colour table,
// rows padded to 4 bytes (stride).
struct IndexedArea {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colors[256];
    } info;
    HBITMAP section;
    unsigned char *bits;
    size_t stride;
};
// Makes the section, recorded at 72 dpi, with colors (256 words
// 0x00RRGGBB) as its table.  0 made; 1 failed (release it all the same).
int MakeIndexedArea(int width, int height, const int *colors, IndexedArea *area);
void ReleaseIndexedArea(IndexedArea *area);
// A codec bitmap over the section; it must outlive the bitmap.
CodecImage CodecBitmapOfIndexedArea(IndexedArea *area);
// Saves the bitmap as format (ZUL_FORMAT_*) through CodecSaveFile, JPEG at
// jpegQuality, dpi recorded when > 0.  0 saved; 1 failed, path untouched.
int SaveCodecBitmap(CodecImage bitmap, const wchar_t *path, int format, double dpi, int jpegQuality);

#endif
