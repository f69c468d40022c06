// Internal interface of the image windows (Win32 side).
#ifndef ZUL_IMAGE_H
#define ZUL_IMAGE_H

#include <windows.h>
#include <shellapi.h>
#include "zulkan.h"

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
// The decoded file, or nullptr when it cannot be read as an image.  The
// file is read into memory and closed before the codec sees it; its header
// is checked first (fileheader.h), so an image the process cannot hold is
// refused before decoding.  A fault inside any codec call below is caught:
// the call then fails (nullptr, 0 x 0, 1, or -1 from CodecGetPalette).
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
void CodecRelease(CodecImage image);
// A 24-bit RGB copy of width x height 0x00RRGGBB words (stride 4 * width);
// the buffer may be freed afterwards.  nullptr on failure.
CodecImage CodecBitmapFromPixels32(unsigned int *pixels, int width, int height);
// A bitmap over a device-independent header (with its colour table) and its
// pixel rows; both must outlive the bitmap.  nullptr on failure.
CodecImage CodecBitmapFromDib(const BITMAPINFO *info, void *bits);
// Class of the first installed encoder whose MIME type equals mimeType
// exactly.  0 found, 1 none.
int CodecFindEncoder(const wchar_t *mimeType, CLSID *encoder);
// Writes the image with the encoder; quality (nullptr: no parameters) goes
// as the encoder-quality parameter.  0 written, 1 failed.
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
