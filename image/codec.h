// The image codec (GDI+ flat interface): start-up, the size of a file,
// loading, drawing into a DIB, encoding (image/codec_win.cpp).
#ifndef ZUL_IMAGE_CODEC_H
#define ZUL_IMAGE_CODEC_H

#include <windows.h>

void CodecStartup();
void CodecShutdown();
// Opens a file only to read its size; 0 x 0 when it is not a readable image.
void CodecImageSize(const wchar_t *path, int *width, int *height);

// The header of a top-down, uncompressed DIB of width x height pixels at
// `bits` per pixel; every other field 0.
void SetTopDownHeader(BITMAPINFOHEADER *header, int width, int height, int bits);

// A loaded image or a bitmap made for saving; nullptr stands for none, and
// every call below accepts it.
typedef void *CodecImage;
// Why a load gave no image.
enum CodecLoadReason {
    CODEC_LOAD_DONE = 0,
    CODEC_LOAD_CANNOT_OPEN,    // no such file, or it cannot be opened or read
    CODEC_LOAD_NOT_AN_IMAGE,   // a malformed header, or the codec cannot decode it
    CODEC_LOAD_TOO_LARGE,      // more bytes or (declared) pixels than the limits
    CODEC_LOAD_TRUNCATED,      // the file ends before data its header declares
};
struct CodecLoadOutcome {
    int reason;                // CODEC_LOAD_*
    long long fileBytes;       // the file's size; -1 when it could not be opened
    long long width, height;   // as its header declares them; 0 when unknown
    unsigned long openError;   // CODEC_LOAD_CANNOT_OPEN: the system's error, 0 when not known
};
// The decoded file, or nullptr with the reason in *outcome (which may be
// nullptr).  The file's header is checked first (fileheader.h) against the
// limits: a file larger than maxFileBytes, an image (or GIF frame) of more
// than maxPixels, a malformed header or one that declares data past the end
// of the file is refused before decoding.  The codec then reads the file
// through a stream over it, not a copy in memory; the stream (and the file,
// opened for reading with every sharing allowed) lives as long as the image.
// A fault inside any codec call below is caught: the call then fails
// (nullptr, 0 x 0, 1, or -1 from CodecGetPalette).  A limit of 0 or less
// refuses every file.  Any thread.
CodecImage CodecLoadFileLimited(const wchar_t *path, long long maxFileBytes, long long maxPixels,
                                CodecLoadOutcome *outcome);
// CodecLoadFileLimited with the framework's own limits: 128 MB of file and
// 64 megapixels (IMAGE_FILE_MAX_BYTES, IMAGE_FILE_MAX_PIXELS).
CodecImage CodecLoadFile(const wchar_t *path);
// Pixel size; 0 x 0 for nullptr or when the codec cannot tell.
void CodecGetSize(CodecImage image, int *width, int *height);
// Copies the file's colour table as 0x00RRGGBB entries (alpha dropped) and
// returns how many: never more than the table really holds, 256 or capacity;
// -1 when the codec faulted.
int CodecGetPalette(CodecImage image, int *colors, int capacity);
// Draws the image at 100 % into (x, y, width, height) of a device context,
// clipped to its bitmap.  0 drawn, 1 failed.
int CodecDrawImage(CodecImage image, HDC hdc, int x, int y, int width, int height);
// Draws the whole image at 100 % with its top-left corner at (x, y) as
// CodecDrawImage does, pixel for pixel, but bandRows rows at a time, so that
// what the codec allocates to draw is the size of one band, not of the
// image.  0 drawn, 1 failed (the bands before the failure may be drawn).
int CodecDrawImageInBands(CodecImage image, HDC hdc, int x, int y, int bandRows);
void CodecRelease(CodecImage image);
// A 24-bit RGB copy of width x height 0x00RRGGBB words (stride 4 * width);
// the buffer may be freed afterwards.  nullptr on failure.
CodecImage CodecBitmapFromPixels32(const unsigned int *pixels, int width, int height);
// A bitmap over a device-independent header (with its colour table) and its
// pixel rows; both must outlive the bitmap.  nullptr on failure.
CodecImage CodecBitmapFromDib(const BITMAPINFO *info, void *bits);
// Class of the first installed encoder whose MIME type equals mimeType
// exactly.  0 found, 1 none.
int CodecFindEncoder(const wchar_t *mimeType, CLSID *encoder);
// Records dpi (more than 0) as the bitmap's resolution.  0 done, 1 failed.
int CodecSetResolution(CodecImage image, double dpi);
// Writes the image with the encoder through WriteFileReplacing; quality
// (nullptr: no parameters) goes as the encoder-quality parameter.  The
// encode runs under the fault guard, and a file that was not written whole
// never replaces path.  0 written; 1 failed, path untouched.
int CodecSaveFile(CodecImage image, const wchar_t *path, const CLSID *encoder, const int *quality);
// The quality handed to the encoder by the last CodecSaveFile, -1 when it
// had no parameters.  Kept because some codecs write JPEG at a quality of
// their own, so the file alone does not show what was asked for.
extern int CodecLastSaveQuality;
// Faults caught inside codec calls since start-up, and whether known crash
// shapes are mended before the codec sees them (1; tests switch it off to
// reach the fault handling).
extern int CodecFaultsCaught;
extern int CodecMendsFiles;

#endif
