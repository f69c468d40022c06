// Saving pixels in the five formats: the one save path of both programs.
// 32-bit pictures go to the encoder as 24-bit RGB, or indexed for GIF; 8-bit
// images with their own colour table.  Every file is written by
// CodecSaveFile, under a temporary name that replaces the target only once
// it is complete.
#include "image/codec.h"
#include "image/save.h"
#include "image/filenames.h"
#include "image/indexing.h"
#include "zulkan.h"
#include <cstdlib>
#include <cstring>

int MakeIndexedArea(int width, int height, const int *colors, IndexedArea *area)
{
    *area = IndexedArea();
    BITMAPINFOHEADER &h = area->info.header;
    SetTopDownHeader(&h, width, height, 8);
    h.biXPelsPerMeter = 2834;   // 72 dots per inch
    h.biYPelsPerMeter = 2834;
    // A colour word 0x00RRGGBB has the byte order of an RGBQUAD.
    memcpy(area->info.colors, colors, sizeof area->info.colors);
    void *bits = nullptr;
    area->section = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&area->info), DIB_RGB_COLORS, &bits,
                                     nullptr, 0);
    if (area->section == nullptr || bits == nullptr)
        return 1;
    area->bits = static_cast<unsigned char *>(bits);
    area->stride = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    return 0;
}

void ReleaseIndexedArea(IndexedArea *area)
{
    if (area->section != nullptr)
        DeleteObject(area->section);
    *area = IndexedArea();
}

// A 32-bit picture indexed for a format of at most 256 colours: exact when
// it has no more, else on a fixed colour cube.
static int IndexedAreaOfPixels(const unsigned *pixels, int width, int height, IndexedArea *area)
{
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    unsigned char *indices = static_cast<unsigned char *>(malloc(count));
    int colors[256] = {};
    int result = 1;
    if (indices != nullptr) {
        IndexPixels(pixels, count, indices, colors);
        if (MakeIndexedArea(width, height, colors, area) == 0) {
            for (int y = 0; y < height; y++)
                memcpy(area->bits + area->stride * static_cast<size_t>(y),
                       indices + static_cast<size_t>(width) * static_cast<size_t>(y), static_cast<size_t>(width));
            result = 0;
        }
    }
    free(indices);
    return result;
}

CodecImage CodecBitmapOfIndexedArea(IndexedArea *area)
{
    return CodecBitmapFromDib(reinterpret_cast<BITMAPINFO *>(&area->info), area->bits);
}

int SaveCodecBitmap(CodecImage bitmap, const wchar_t *path, int format, double dpi, int jpegQuality)
{
    const SaveFormat *saveFormat = SaveFormatOf(format);
    CLSID encoder;
    if (bitmap == nullptr || saveFormat == nullptr || CodecFindEncoder(saveFormat->mimeType, &encoder) != 0)
        return 1;
    if (dpi > 0 && CodecSetResolution(bitmap, dpi) != 0)
        return 1;
    return CodecSaveFile(bitmap, path, &encoder, format == ZUL_FORMAT_JPEG ? &jpegQuality : nullptr);
}

// Given 24 bits, some versions of the codec write a GIF without pixels and
// report success, so GIF pictures are indexed here first.
int SavePixelsToFile(const wchar_t *path, int format, const unsigned *pixels, int width, int height, double dpi,
                     int jpegQuality)
{
    if (path == nullptr || pixels == nullptr || width <= 0 || height <= 0 || SaveFormatOf(format) == nullptr)
        return 1;
    if (format != ZUL_FORMAT_GIF) {
        CodecImage bitmap = CodecBitmapFromPixels32(const_cast<unsigned *>(pixels), width, height);
        int result = SaveCodecBitmap(bitmap, path, format, dpi, jpegQuality);
        CodecRelease(bitmap);
        return result;
    }
    IndexedArea area = {};
    int result = 1;
    if (IndexedAreaOfPixels(pixels, width, height, &area) == 0) {
        CodecImage bitmap = CodecBitmapOfIndexedArea(&area);
        result = SaveCodecBitmap(bitmap, path, format, dpi, jpegQuality);
        CodecRelease(bitmap);
    }
    ReleaseIndexedArea(&area);
    return result;
}
