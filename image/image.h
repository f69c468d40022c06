// Internal interface of the image windows (Win32 side).
#ifndef ZUL_IMAGE_H
#define ZUL_IMAGE_H

#include <windows.h>
#include <shellapi.h>
#include <string>
#include "zulkan.h"

struct IStream;

LRESULT CALLBACK ImageWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Marks all image slots free and empties the history (start-up).
void InitImageSlots();
// Atomic read of a slot's used flag; 0 for an index outside 0..255.
int ImageSlotUsed(int index);
// The creation routine shared by the four creation functions and request 9001.
int CreateImageSlot(int zoom, int index, const char *name, int x, int y, int width, int height,
                    int bits, int fitScreen);
// Slot of a live image window, or -1; the second form also selects it.
int ImageSlotOfWindow(HWND hwnd);
int SelectImageOfWindow(HWND hwnd);
void RefreshImageTitle(int index);
// Tries the creation routine (zoom 100 at (0, 0)) on slots 0, 1, ... and
// returns the slot that succeeded, or -1.
int CreateInFirstFreeSlot(const char *name, int width, int height, int bits);

// The header of a top-down, uncompressed DIB of width x height pixels at
// `bits` per pixel; every other field 0.
void SetTopDownHeader(BITMAPINFOHEADER *header, int width, int height, int bits);

// Blits a bitmap at its own size to (0, 0) of the current image (request 9004).
void PasteBitmapIntoCurrentImage(HBITMAP bitmap);
// The one load of a file into the current image, by a wide-character path:
// ZUL_LoadImage's conversion of its ANSI path ends here, and so do the
// drops whose path the ANSI code page cannot hold.  Results and effects as
// ZUL_LoadImage's.  Worker thread.
int LoadFileIntoCurrentImage(const wchar_t *path, int x, int y);

// Commands and drops of the image window that work on files.
void LoadImageCommand(HWND hwnd);      // 1004
void SaveImageCommand(HWND hwnd);      // 1010
void DropFilesOnImageWindow(HWND hwnd, HDROP drop);
// An ANSI path as the codec takes it, into out (260 wide characters).  Paths
// that do not fit 260 characters with their terminator are refused rather
// than cut, so that a cut name can never open or overwrite another file.
// 0 converted, 1 refused (also an empty path or nullptr).
int PathToWide(const char *path, wchar_t *out);
// The name of an image opened from a file: "%03d %s" of the slot and the
// file's name (without its folder), cut to a window name's 255 bytes without
// splitting a double-byte character.
void FormatFileImageName(int slot, const char *fileName, char *out, size_t capacity);

// Image codec (GDI+ flat interface).
void CodecStartup();
void CodecShutdown();
// Opens a file only to read its size; 0 x 0 when it is not a readable image.
void CodecImageSize(const wchar_t *path, int *width, int *height);

// ---- Image codec, the calls behind loading and saving (image/codec_win.cpp).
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

// ---- Checked files (image/filestream_win.cpp).
// A stream over an open file for the codec, with every read and write
// checked; a write or resize that does not go through whole marks it failed
// for good.  With ownsFile it closes the handle with its last reference.
// nullptr when out of memory.
IStream *CreateCheckedFileStream(HANDLE file, int ownsFile);
int CheckedFileStreamFailed(IStream *stream);   // 1 after a failed write
// Closes (when owned) or forgets the handle at once, so that a reference the
// codec still holds after a fault never reaches it, and drops the caller's
// reference.
void EndCheckedFileStream(IStream *stream);
// Every file the framework and the console composer write goes this way: a
// new file of a short name of its own in the target's folder, renamed over
// the target only once all of it is written and flushed.  Until then the
// target keeps what it held.
struct FileReplacement {
    HANDLE file = INVALID_HANDLE_VALUE;   // the new file, open for reading and writing
    std::wstring temporary;               // its name; empty once committed or discarded
    std::wstring target;
    DWORD error = 0;                      // the system's error of the step that failed
};
// Creates the new file beside path (a short name, so that a path as long as
// a path may be still gets one).  A path that names a folder is refused
// before anything is made.  0 opened, with replacement->file to write
// through; 1 failed, nothing made.
int OpenReplacement(const wchar_t *path, FileReplacement *replacement);
// Flushes and closes the new file and renames it over the target.  0 done;
// 1 the flush or close failed, 2 the rename failed: then the new file is
// deleted, the target untouched and error says why.
int CommitReplacement(FileReplacement *replacement);
// Closes and deletes the new file; the target stays as it was.  Does nothing
// for a replacement never opened, committed or already discarded.
void DiscardReplacement(FileReplacement *replacement);
// Writes a file's contents into stream; 0 done.
typedef int (*FileWriter)(IStream *stream, void *context);
// write(stream, context) fills a replacement of path through a checked
// stream; committed only when the writer and every write succeeded.
// 0 written; 1 failed, path untouched and the temporary file deleted.
int WriteFileReplacing(const wchar_t *path, FileWriter write, void *context);

// ---- Saving pixels (image/save_win.cpp).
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

// ---- Image files (image/files_win.cpp).
// Filter indexes last chosen in the open and save dialogs (2, BMP, at start).
extern int LoadFilterIndex;
extern int SaveFilterIndex;
// The open and save dialogs: 0 with the chosen path (ANSI, capacity 260
// bytes) and the filter index and directory remembered; 1 when cancelled or
// when the chosen path does not fit, nothing remembered then.
int LoadFileDialog(char *path);
int SaveFileDialog(char *path);

#endif
