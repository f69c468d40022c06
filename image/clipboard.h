// The image clipboard: copying an image as a device-independent bitmap,
// reading the clipboard's picture and pasting it into an image (Win32 side).
#ifndef ZUL_IMAGE_CLIPBOARD_H
#define ZUL_IMAGE_CLIPBOARD_H

#include <windows.h>

// Platform calls that tests can make fail (memory for the copy).  Each entry
// points at the real call unless a test replaced it.
struct ClipboardPlatformCalls {
    HGLOBAL(WINAPI *globalAlloc)(UINT, SIZE_T);
};
extern ClipboardPlatformCalls ClipboardCalls;

// Results of CopyImageToClipboard.
enum {
    COPY_DONE = 0,
    COPY_NO_IMAGE = 1,       // free slot or index outside 0..255
    COPY_NO_CLIPBOARD = 2,   // the clipboard could not be opened
    COPY_NO_MEMORY = 3,      // no global memory ("No enough memory for copy" shown)
    COPY_NOT_CONVERTED = 4   // the pixels could not be converted or handed over
};

// Puts image `index` on the clipboard as CF_DIB: 24-bit rows for a 32-bit
// image, 8-bit rows after its 256-entry colour table for an 8-bit one,
// bottom row first.  The clipboard is closed before any message is shown.
// Thread that owns the image (worker).  Returns a COPY_ result.
int CopyImageToClipboard(int index);

// The clipboard's picture as a new bitmap that the caller deletes, or
// nullptr.  CF_DIB is preferred, read into a section of the block's own
// format; a CF_DIB block that does not pass the layout checks is refused
// (no fallback to the bitmap the system would synthesise from it).
// Otherwise a copy of CF_BITMAP.  For a DIB of up to 8 bits its colour table
// goes to colors (256 entries) and its entry count to *count; otherwise
// *count is 0.  Either thread.
HBITMAP ReadClipboardBitmap(RGBQUAD *colors, int *count);

// Draws the clipboard picture into image `index` with its top-left corner at
// (x, y), clipped; x = y = -1 lets the user click its centre first.  Writes
// the colour table of a pasted DIB of up to 8 bits into the image's table.
// Worker thread.  0 pasted; 1 no live image, no picture, or cancelled.
int PasteClipboardIntoImage(int index, int x, int y);

// The clipboard's rows of the image window's command table: cut, copy, and
// paste placed by a click or (atOrigin) at (0, 0).  Worker thread.
void CutCommand(HWND hwnd, int);
void CopyCommand(HWND hwnd, int);
void PasteCommand(HWND hwnd, int atOrigin);

#endif
