// The image clipboard: copy and cut of an image window's image as CF_DIB,
// the clipboard bitmap reader shared with the control window's paste, and
// the paste into an image at the origin or at a clicked place.
#include "image/clipboard.h"
#include "image/commands.h"
#include "image/dib.h"
#include "image/image.h"
#include "tools/pointinput.h"
#include "tools/tools.h"

#include <cstring>

ClipboardPlatformCalls ClipboardCalls = {GlobalAlloc};

namespace {

// A 40-byte header with room for a full colour table (or the three masks).
struct DibInfo {
    BITMAPINFOHEADER header;
    RGBQUAD colors[256];
};
static_assert(sizeof(BITMAPINFOHEADER) == DIB_HEADER_BYTES, "40-byte header");
static_assert(sizeof(DibInfo) == DIB_HEADER_BYTES + DIB_TABLE_BYTES, "header and table");

// ---- copy ------------------------------------------------------------------

// Lets GDI convert every row of the image's section into the block's format
// and writes the block's header (and colour table).  The section is taken
// out of its memory DC meanwhile, as GetDIBits wants.  true when all rows
// were converted.
bool FillCopyBlock(const ImageSlot &slot, const DibCopyLayout &layout, unsigned char *block)
{
    DibInfo info;
    std::memset(&info, 0, sizeof info);
    WriteDibCopyHeader(reinterpret_cast<unsigned char *>(&info.header), slot.width, slot.height,
                       layout.bitCount);
    SelectObject(slot.hdcMem, slot.hbmOld);
    int rows = GetDIBits(slot.hdcMem, slot.hbmImage, 0, static_cast<UINT>(slot.height), block + layout.pixelOffset,
                         reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS);
    SelectObject(slot.hdcMem, slot.hbmImage);
    // GDI may fill in fields of the header it was given; the block gets the
    // header exactly as written.
    WriteDibCopyHeader(block, slot.width, slot.height, layout.bitCount);
    if (layout.bitCount == 8) {
        RGBQUAD table[256];
        std::memset(table, 0, sizeof table);
        GetDIBColorTable(slot.hdcMem, 0, 256, table);
        std::memcpy(block + DIB_HEADER_BYTES, table, DIB_TABLE_BYTES);
    }
    return rows == slot.height;
}

// Hands a filled block to the open clipboard; true when it took it.
bool HandOverBlock(HGLOBAL block)
{
    return SetClipboardData(CF_DIB, block) != nullptr;
}

// ---- reading ---------------------------------------------------------------

// A bitmap from a checked block, with the colour table of a DIB of up to 8
// bits.  It is a section in the block's own format, not a bitmap of the
// screen's: blitted into an image it then keeps every colour the block holds
// whatever the display's depth, and the indices of an 8-bit picture pasted
// into an image that took its colour table.  The platform is handed a header
// rebuilt from the checked fields and exactly the checked pixel bytes, so it
// reads nothing past the block's end.
HBITMAP BitmapFromDibBlock(const unsigned char *block, size_t size, RGBQUAD *colors, int *count)
{
    DibLayout layout;
    if (ReadDibLayout(block, size, &layout) != DIB_OK)
        return nullptr;
    DibInfo info;
    WriteNormalizedDibInfo(block, layout, reinterpret_cast<unsigned char *>(&info));
    void *pixels = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, reinterpret_cast<BITMAPINFO *>(&info), DIB_RGB_COLORS, &pixels,
                                      nullptr, 0);
    if (bitmap == nullptr || pixels == nullptr) {
        if (bitmap != nullptr)
            DeleteObject(bitmap);
        return nullptr;
    }
    std::memcpy(pixels, block + layout.pixelOffset, layout.pixelBytes);
    GdiFlush();
    if (layout.colorCount > 0) {
        std::memcpy(colors, block + layout.colorOffset, size_t(layout.colorCount) * 4);
        *count = layout.colorCount;
    }
    return bitmap;
}

HBITMAP ReadClipboardDib(RGBQUAD *colors, int *count)
{
    if (!OpenClipboard(nullptr))
        return nullptr;
    HBITMAP bitmap = nullptr;
    HANDLE data = GetClipboardData(CF_DIB);
    if (data != nullptr) {
        // The block is bounded by its allocation, whatever its header says.
        SIZE_T size = GlobalSize(data);
        const unsigned char *block = static_cast<const unsigned char *>(GlobalLock(data));
        if (block != nullptr) {
            bitmap = BitmapFromDibBlock(block, size, colors, count);
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return bitmap;
}

HBITMAP CopyClipboardBitmap()
{
    if (!OpenClipboard(nullptr))
        return nullptr;
    HANDLE source = GetClipboardData(CF_BITMAP);
    HBITMAP copy = nullptr;
    if (source != nullptr)
        copy = static_cast<HBITMAP>(CopyImage(source, IMAGE_BITMAP, 0, 0, 0));
    CloseClipboard();
    return copy;
}

// ---- paste -----------------------------------------------------------------

void BlitBitmap(HDC target, HBITMAP bitmap, int x, int y, int width, int height)
{
    HDC source = CreateCompatibleDC(target);
    HGDIOBJ old = SelectObject(source, bitmap);
    BitBlt(target, x, y, width, height, source, 0, 0, SRCCOPY);
    SelectObject(source, old);
    DeleteDC(source);
}

// Still the image whose window asked: the placement waits dispatching
// messages, and the window may have been closed (or its slot reused) meanwhile.
bool SameLiveImage(int index, HWND window)
{
    return ImageSlotUsed(index) && ZUL_ImageSlots[index].hwnd == window;
}

// Lets the user click the picture's centre; the top-left corner in *x, *y.
// false when cancelled or when the image went meanwhile.
bool PlacePicture(int index, int width, int height, int *x, int *y)
{
    HWND window = ZUL_ImageSlots[index].hwnd;
    int cx = 0, cy = 0;
    if (PickPlacement(index, width, height, &cx, &cy) != 0 || !SameLiveImage(index, window))
        return false;
    *x = cx - width / 2;
    *y = cy - height / 2;
    return true;
}

void CutImage(int index)
{
    // The picture is cleared only once it is safely on the clipboard.
    if (CopyImageToClipboard(index) != COPY_DONE)
        return;
    ClearImagePixels(index);
    InvalidateRect(ZUL_ImageSlots[index].hwnd, nullptr, FALSE);
}

}  // namespace

int CopyImageToClipboard(int index)
{
    if (!ImageSlotUsed(index))
        return COPY_NO_IMAGE;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    DibCopyLayout layout;
    if (DibCopyLayoutOf(slot.width, slot.height, slot.bits, &layout) != 0)
        return COPY_NOT_CONVERTED;
    if (!OpenClipboard(nullptr))
        return COPY_NO_CLIPBOARD;
    EmptyClipboard();
    HGLOBAL block = ClipboardCalls.globalAlloc(GMEM_MOVEABLE | GMEM_SHARE, layout.blockBytes);
    if (block == nullptr) {
        CloseClipboard();
        ZUL_Pause("No enough memory for copy");
        return COPY_NO_MEMORY;
    }
    unsigned char *bytes = static_cast<unsigned char *>(GlobalLock(block));
    bool filled = bytes != nullptr && FillCopyBlock(slot, layout, bytes);
    if (bytes != nullptr)
        GlobalUnlock(block);
    if (!filled || !HandOverBlock(block)) {
        GlobalFree(block);
        CloseClipboard();
        return COPY_NOT_CONVERTED;
    }
    CloseClipboard();
    return COPY_DONE;
}

HBITMAP ReadClipboardBitmap(RGBQUAD *colors, int *count)
{
    *count = 0;
    if (IsClipboardFormatAvailable(CF_DIB))
        return ReadClipboardDib(colors, count);
    if (IsClipboardFormatAvailable(CF_BITMAP))
        return CopyClipboardBitmap();
    return nullptr;
}

int PasteClipboardIntoImage(int index, int x, int y)
{
    if (!ImageSlotUsed(index))
        return 1;
    RGBQUAD colors[256];
    int count = 0;
    // The clipboard is read completely (and closed) before the placement
    // starts dispatching messages.
    HBITMAP bitmap = ReadClipboardBitmap(colors, &count);
    if (bitmap == nullptr)
        return 1;
    BITMAP info;
    if (GetObjectW(bitmap, sizeof info, &info) == 0 ||
        (x == -1 && y == -1 && !PlacePicture(index, info.bmWidth, info.bmHeight, &x, &y))) {
        DeleteObject(bitmap);
        return 1;
    }
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (count > 0 && slot.bits == 8)
        SetDIBColorTable(slot.hdcMem, 0, static_cast<UINT>(count), colors);
    BlitBitmap(slot.hdcMem, bitmap, x, y, info.bmWidth, info.bmHeight);
    InvalidateRect(slot.hwnd, nullptr, FALSE);
    DeleteObject(bitmap);
    return 0;
}

void CutCommand(HWND hwnd, int)
{
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        CutImage(index);
}

void CopyCommand(HWND hwnd, int)
{
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        CopyImageToClipboard(index);
}

void PasteCommand(HWND hwnd, int atOrigin)
{
    int index = ImageSlotOfWindow(hwnd);
    if (index >= 0)
        PasteClipboardIntoImage(index, atOrigin ? 0 : -1, atOrigin ? 0 : -1);
}

/* The Copy command on image `index`: 0 copied, 1 no such image, 2 the
 * clipboard could not be opened, 3 no memory (the framework's message box has
 * been shown), 4 the pixels could not be converted or handed over.  Worker
 * thread. */
extern "C" int ZUL_CopyImage(int index)
{
    return CopyImageToClipboard(index);
}

/* The Ctrl+V command on image `index`, drawing the clipboard picture at
 * (0, 0): 0 pasted, 1 no such image, 2 no picture on the clipboard (or it
 * could not be opened).  Worker thread. */
extern "C" int ZUL_PasteImage(int index)
{
    if (!ImageSlotUsed(index))
        return 1;
    return PasteClipboardIntoImage(index, 0, 0) == 0 ? 0 : 2;
}
