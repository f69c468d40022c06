// Image slots: creation and destruction of the image windows with their
// pixel sections, the current image and its history, copying pixels to the
// window, the colour table of 8-bit images and the window title.
#include "image/slots.h"
#include "base/windowpos.h"
#include "image/title.h"
#include "base/base.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps the table of image slots, each pairing a window with a pixel section that is drawn in
// memory and copied to the window on request. CreateImageSlot is the single way in: it checks the
// size, makes the window, device contexts and section, and only then sets the slot's used flag,
// which the functions taking an index test before they touch a handle. A successful creation also
// makes the image current and pushes the previous one onto a short history that ZUL_RestoreImage
// steps back through. Palette and paste calls work on that current image, not on an index.
ImagePlatformCalls ImageCalls = {CreateDIBSection};

// The lock around the current image and its history: ZUL_SelectImage runs on
// the worker thread, ZUL_RestoreImage on either thread.
static ZulLock historyLock;

// ---- used flag -------------------------------------------------------------

// `used` is a plain int of the public record; both threads touch it, so every
// access here is an atomic 32-bit load or store.
static int LoadUsedFlag(const int *flag)
{
#if defined(__GNUC__)
    return __atomic_load_n(flag, __ATOMIC_SEQ_CST);
#else
    // Comparing with 0 and storing 0 never changes the value, so this exchange serves as an atomic
    // load.
    return static_cast<int>(InterlockedCompareExchange(reinterpret_cast<volatile LONG *>(const_cast<int *>(flag)), 0, 0));
#endif
}

static void StoreUsedFlag(int *flag, int value)
{
#if defined(__GNUC__)
    __atomic_store_n(flag, value, __ATOMIC_SEQ_CST);
#else
    InterlockedExchange(reinterpret_cast<volatile LONG *>(flag), value);
#endif
}

static bool IsSlotIndex(int index)
{
    // A negative index becomes a huge unsigned number, so one comparison rejects both ends of the
    // range.
    return static_cast<unsigned>(index) < ZUL_MAX_IMAGES;
}

int ImageSlotUsed(int index)
{
    return IsSlotIndex(index) ? LoadUsedFlag(&ZUL_ImageSlots[index].used) : 0;
}

void SetImageSlotUsed(int index, int used)
{
    if (IsSlotIndex(index))
        StoreUsedFlag(&ZUL_ImageSlots[index].used, used);
}

// Releases nothing: it only resets flags, pixel pointers and history, so it belongs before the
// first image is created.
void InitImageSlots()
{
    for (int i = 0; i < ZUL_MAX_IMAGES; i++) {
        StoreUsedFlag(&ZUL_ImageSlots[i].used, 0);
        ZUL_Pixels32[i] = nullptr;
        ZUL_Pixels8[i] = nullptr;
    }
    ZUL_CurrentImage = 0;
    for (int &entry : ZUL_ImageHistory)
        entry = 0;
}

// ---- limits --------------------------------------------------------------

ScreenLimits ImageScreenLimits(int fitScreen)
{
    ScreenMetrics m;
    m.cxMin = GetSystemMetrics(SM_CXMIN);
    m.cyMin = GetSystemMetrics(SM_CYMIN);
    m.cxFrame = GetSystemMetrics(SM_CXFRAME);
    m.cyCaption = GetSystemMetrics(SM_CYCAPTION);
    m.cxScreen = GetSystemMetrics(SM_CXSCREEN);
    m.cyScreen = GetSystemMetrics(SM_CYSCREEN);
    return ScreenLimitsOf(fitScreen == 1 ? 1 : 0, m);
}

static int64_t RowBytes(int width, int bits)
{
    // Rows of 8-bit sections are padded to 4 bytes: width 5 takes 8 bytes, while at 32 bits it
    // takes 20. The 64-bit arithmetic keeps a huge width from overflowing before the limit is
    // tested.
    return bits == 8 ? (int64_t(width) + 3) / 4 * 4 : int64_t(width) * 4;
}

// A section of 2 GB or more cannot exist in this process, and GDI would work
// its size out in 32 bits; refuse it before asking.
static bool PixelBytesAddressable(int width, int height, int bits)
{
    // At 32 bits, 23170 x 23170 needs 2,147,395,600 bytes and passes; 23171 x 23171 needs
    // 2,147,580,964 and is refused.
    return RowBytes(width, bits) * height <= INT32_MAX;
}

// Makes no window and touches no slot, so a size can be tested before an existing image is given
// up for it.
int CheckImageFits(int zoom, int width, int height, int bits, int fitScreen)
{
    FitResult fit;
    if (FitToScreen(width, height, zoom, ImageScreenLimits(fitScreen), &fit) != 0)
        return 2;
    if (!PixelBytesAddressable(width < 1 ? 1 : width, height < 1 ? 1 : height, bits))
        return 3;
    return 0;
}

// ---- title -----------------------------------------------------------------

static bool IsSystemLeadByte(unsigned char c)
{
    return IsDBCSLeadByte(c) != 0;
}

static void FormatSlotTitle(const ImageSlot &slot, bool halftone, char *out)
{
    FormatImageTitle(slot.name, slot.zoom, slot.bits, halftone, IsSystemLeadByte, out);
}

void RefreshImageTitle(int index)
{
    if (!IsSlotIndex(index))
        return;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    if (slot.hwnd == nullptr)
        return;
    // The window's own device context holds the stretch mode, so the title reads it back from
    // there instead of from a separate field.
    char title[256];
    FormatSlotTitle(slot, GetStretchBltMode(slot.hdcWindow) == HALFTONE, title);
    SetWindowTextAnsi(slot.hwnd, title);
}

// ---- creation --------------------------------------------------------------

static char *CopyName(const char *name)
{
    // A null name becomes an empty one, so a null result can only mean that memory ran out.
    if (name == nullptr)
        name = "";
    size_t len = strlen(name);
    char *copy = static_cast<char *>(malloc(len + 1));
    if (copy != nullptr)
        memcpy(copy, name, len + 1);
    return copy;
}

static void PrepareDrawingDC(HDC dc)
{
    // A new device context starts in a mode that merges dropped rows and columns into their
    // neighbours when shrinking; COLORONCOLOR simply leaves them out.
    SetStretchBltMode(dc, COLORONCOLOR);
    SetBrushOrgEx(dc, 0, 0, nullptr);
}

// Header of a top-down section with the 256-entry grey ramp.
struct GreySectionInfo {
    BITMAPINFOHEADER header;
    // BITMAPINFO itself declares one colour only. This layout puts all 256 right behind the
    // header, where GDI looks for them after the cast.
    RGBQUAD colors[256];
};

void SetTopDownHeader(BITMAPINFOHEADER *header, int width, int height, int bits)
{
    memset(header, 0, sizeof *header);
    header->biSize = sizeof(BITMAPINFOHEADER);
    header->biWidth = width;
    // The negative height makes the section top-down: row 0 comes first in memory.
    header->biHeight = -height;
    header->biPlanes = 1;
    header->biBitCount = static_cast<WORD>(bits);
    header->biCompression = BI_RGB;
}

static void FillGreySectionInfo(GreySectionInfo *info, int width, int height, int bits)
{
    SetTopDownHeader(&info->header, width, height, bits);
    // The ramp is filled for 32-bit images too, where GDI ignores it; for 8-bit ones it makes
    // index i the grey i, i, i until ZUL_SetPalette changes it.
    for (int i = 0; i < 256; i++) {
        BYTE level = static_cast<BYTE>(i);
        info->colors[i] = {level, level, level, 0};
    }
}

// Runs while the slot is still marked unused, so ImageSlotOfWindow does not find this window for
// messages that arrive during its creation.
static HWND CreateImageWindow(const ImageSlot &slot, int x, int y)
{
    RECT r = {0, 0, slot.viewWidth, slot.viewHeight};
    // Grows the client rectangle by caption and frame; left and top turn negative, which is why
    // the outer size is taken as right - left and bottom - top.
    AdjustWindowRectEx(&r, IMAGE_WINDOW_STYLE, FALSE, 0);
    char title[256];
    FormatSlotTitle(slot, false, title);
    wchar_t titleW[256];
    AnsiToWide(title, titleW, 256);
    HWND hwnd = CreateWindowAtCorner(ZUL_CLASS_IMAGE, titleW, IMAGE_WINDOW_STYLE, x, x == -1, y, y == -1,
                                     r.right - r.left, r.bottom - r.top, App.controlWindow, App.instance);
    if (hwnd == nullptr)
        return nullptr;
    UpdateWindow(hwnd);
    SetForegroundWindow(hwnd);
    DragAcceptFiles(hwnd, TRUE);
    return hwnd;
}

// Releases what a slot holds, in reverse order of creation; handles that were
// never made are skipped.
static void ReleaseSlotResources(ImageSlot *slot)
{
    // GDI does not delete a bitmap that is still selected into a device context, so the original
    // one goes back first.
    if (slot->hdcMem != nullptr && slot->hbmOld != nullptr)
        SelectObject(slot->hdcMem, slot->hbmOld);
    if (slot->hbmImage != nullptr)
        DeleteObject(slot->hbmImage);
    if (slot->hdcMem != nullptr)
        DeleteDC(slot->hdcMem);
    // The window's device context has to be released while the window still exists.
    if (slot->hdcWindow != nullptr)
        ReleaseDC(slot->hwnd, slot->hdcWindow);
    free(slot->name);
    if (slot->hwnd != nullptr)
        DestroyWindow(slot->hwnd);
    // Cleared handles make a second call harmless, as each step above skips null.
    slot->hbmOld = nullptr;
    slot->hbmImage = nullptr;
    slot->hdcMem = nullptr;
    slot->hdcWindow = nullptr;
    slot->name = nullptr;
    slot->hwnd = nullptr;
}

// Returns 0 when the image is made and current, 1 when the slot is in use, 2 when no zoom fits, 3
// for a wrong depth, too many bytes or a failed allocation or window, and 4 for an index out of
// range.
int CreateImageSlot(int zoom, int index, const char *name, int x, int y, int width, int height,
                    int bits, int fitScreen)
{
    if (!IsSlotIndex(index))
        return 4;
    ImageSlot &slot = ZUL_ImageSlots[index];
    if (LoadUsedFlag(&slot.used))
        return 1;
    if (bits != 8 && bits != 32)
        return 3;

    slot.bits = bits;
    slot.fitScreen = fitScreen == 1 ? 1 : 0;
    slot.width = width < 1 ? 1 : width;
    slot.height = height < 1 ? 1 : height;
    FitResult fit;
    if (FitToScreen(slot.width, slot.height, zoom, ImageScreenLimits(slot.fitScreen), &fit) != 0)
        return 2;
    if (!PixelBytesAddressable(slot.width, slot.height, bits))
        return 3;
    slot.viewWidth = fit.viewW;
    slot.viewHeight = fit.viewH;
    slot.zoom = fit.zoom;

    // Cleared before anything is made, so that ReleaseSlotResources can tell at any later failure
    // which handles exist.
    slot.hwnd = nullptr;
    slot.hdcWindow = slot.hdcMem = nullptr;
    slot.hbmImage = slot.hbmOld = nullptr;
    slot.name = CopyName(name);
    if (slot.name == nullptr)
        return 3;
    slot.hwnd = CreateImageWindow(slot, x, y);
    if (slot.hwnd == nullptr) {
        ReleaseSlotResources(&slot);
        return 3;
    }
    slot.hdcWindow = GetDC(slot.hwnd);
    PrepareDrawingDC(slot.hdcWindow);
    slot.hdcMem = CreateCompatibleDC(slot.hdcWindow);
    PrepareDrawingDC(slot.hdcMem);

    GreySectionInfo info;
    FillGreySectionInfo(&info, slot.width, slot.height, bits);
    void *pixels = nullptr;
    slot.hbmImage = ImageCalls.createDIBSection(slot.hdcMem, reinterpret_cast<BITMAPINFO *>(&info),
                                                DIB_RGB_COLORS, &pixels, nullptr, 0);
    ZUL_Pixels32[index] = static_cast<unsigned int *>(pixels);
    if (slot.hbmImage == nullptr || pixels == nullptr) {
        // No image without pixels: the window goes too, the slot stays free.
        ReleaseSlotResources(&slot);
        return 3;
    }
    // The bitmap that came with the context is kept because it must be selected back before the
    // section can be deleted.
    slot.hbmOld = static_cast<HBITMAP>(SelectObject(slot.hdcMem, slot.hbmImage));
    // Both pointers address the same memory; the slot's bits value decides which view fits the
    // pixels.
    ZUL_Pixels8[index] = static_cast<unsigned char *>(pixels);
    memset(pixels, 0, static_cast<size_t>(RowBytes(slot.width, bits) * slot.height));

    // Set only once every handle and the pixels are in place, since the other thread may act on
    // the slot from here on. ZUL_SelectImage below also refuses a slot whose flag is still 0.
    StoreUsedFlag(&slot.used, 1);
    RebuildSnapRectList();
    ZUL_SelectImage(index);
    return 0;
}

int ZUL_CreateImage(int index, const char *name, int x, int y, int width, int height, int zoom)
{
    return CreateImageSlot(zoom, index, name, x, y, width, height, 32, 1);
}

int ZUL_CreateImage8(int index, const char *name, int x, int y, int width, int height, int zoom)
{
    return CreateImageSlot(zoom, index, name, x, y, width, height, 8, 1);
}

// The FL variants apply the free limits already when the window is made, so
// an image that could be zoomed to a size can also be created at it.
int ZUL_CreateImageFL(int index, const char *name, int x, int y, int width, int height, int zoom)
{
    return CreateImageSlot(zoom, index, name, x, y, width, height, 32, 0);
}

int ZUL_CreateImage8FL(int index, const char *name, int x, int y, int width, int height, int zoom)
{
    return CreateImageSlot(zoom, index, name, x, y, width, height, 8, 0);
}

int ZUL_CheckImageSize(int width, int height, int bits, int zoom, int freeLimits)
{
    if (bits != 32 && bits != 8)
        return 3;
    // The meaning flips here: freeLimits asks for free limits, while fitScreen 1 asks for the
    // screen's.
    return CheckImageFits(zoom, width, height, bits, freeLimits ? 0 : 1);
}

int CreateInFirstFreeSlot(const char *name, int width, int height, int bits)
{
    for (int i = 0; i < ZUL_MAX_IMAGES; i++) {
        int result = CreateImageSlot(100, i, name, 0, 0, width, height, bits, 1);
        if (result == 0)
            return i;
        // Only a slot in use is worth trying past: the other failures depend
        // on the size and depth alone and would repeat on every slot.
        if (result != 1)
            return -1;
    }
    return -1;
}

int ZUL_DestroyImage(int index)
{
    if (!ImageSlotUsed(index))
        return 1;
    ImageSlot &slot = ZUL_ImageSlots[index];
    // The flag falls before the handles go, so later checks already see a free slot. The current
    // image and the history stay as they are; a caller that wants the previous image back calls
    // ZUL_RestoreImage afterwards, as ZUL_OpenImageFileAt does.
    StoreUsedFlag(&slot.used, 0);
    ReleaseSlotResources(&slot);
    return 0;
}

// ---- current image and history ---------------------------------------------

int ZUL_SelectImage(int index)
{
    if (!ImageSlotUsed(index))
        return 1;
    EnterZulLock(&historyLock);
    // With image 2 current and a history of 5, 7, selecting 3 gives current 3 and history 2, 5, 7.
    // The oldest entry drops out, and selecting the current image again still adds an entry.
    memmove(&ZUL_ImageHistory[1], &ZUL_ImageHistory[0], 7 * sizeof ZUL_ImageHistory[0]);
    ZUL_ImageHistory[0] = ZUL_CurrentImage;
    ZUL_CurrentImage = index;
    LeaveZulLock(&historyLock);
    return 0;
}

int ZUL_RestoreImage()
{
    int result = 1;
    EnterZulLock(&historyLock);
    // Only the newest entry is tried. If its slot has been freed, the result is 1 and neither the
    // current image nor the history changes.
    if (ImageSlotUsed(ZUL_ImageHistory[0])) {
        ZUL_CurrentImage = ZUL_ImageHistory[0];
        memmove(&ZUL_ImageHistory[0], &ZUL_ImageHistory[1], 7 * sizeof ZUL_ImageHistory[0]);
        result = 0;
    }
    LeaveZulLock(&historyLock);
    return result;
}

int ImageSlotOfWindow(HWND hwnd)
{
    if (hwnd == nullptr)
        return -1;
    // The used flag is tested first, so a slot being created or destroyed is not matched by its
    // handle.
    for (int i = 0; i < ZUL_MAX_IMAGES; i++)
        if (ImageSlotUsed(i) && ZUL_ImageSlots[i].hwnd == hwnd)
            return i;
    return -1;
}

int SelectImageOfWindow(HWND hwnd)
{
    int index = ImageSlotOfWindow(hwnd);
    // A window that belongs to no image leaves the current image alone, and the caller gets -1.
    if (index >= 0)
        ZUL_SelectImage(index);
    return index;
}

// ---- drawing ---------------------------------------------------------------

int ZUL_UpdateImage(int index)
{
    if (!ImageSlotUsed(index))
        return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    // At 100 percent the pixels go across one to one; at other zooms they are stretched to the
    // view size in the window's current stretch mode.
    if (slot.zoom == 100)
        BitBlt(slot.hdcWindow, 0, 0, slot.width, slot.height, slot.hdcMem, 0, 0, SRCCOPY);
    else
        StretchBlt(slot.hdcWindow, 0, 0, slot.viewWidth, slot.viewHeight, slot.hdcMem, 0, 0,
                   slot.width, slot.height, SRCCOPY);
    return 0;
}

// 0, or the palette result for the current image: 1 free, 2 not 8-bit.
static int CurrentPaletteImage(int *index)
{
    *index = ZUL_CurrentImage;
    if (!ImageSlotUsed(*index))
        return 1;
    return ZUL_ImageSlots[*index].bits == 8 ? 0 : 2;
}

int ZUL_SetPalette(const int *colors, int count)
{
    int index;
    int result = CurrentPaletteImage(&index);
    if (result != 0)
        return result;
    if (count > 256)
        count = 256;
    RGBQUAD table[256];
    if (colors != nullptr && count > 0) {
        for (int i = 0; i < count; i++) {
            unsigned int c = static_cast<unsigned int>(colors[i]);
            // RGBQUAD stores blue first: 0x00112233 becomes blue 0x33, green 0x22, red 0x11.
            table[i] = {static_cast<BYTE>(c), static_cast<BYTE>(c >> 8), static_cast<BYTE>(c >> 16), 0};
        }
        // The table belongs to the section selected into hdcMem. Only the first count entries
        // change; the rest keep their colours.
        SetDIBColorTable(ZUL_ImageSlots[index].hdcMem, 0, count, table);
    }
    // Reached with null colors or a count of 0 or less as well, which then only asks for a
    // repaint.
    InvalidateRect(ZUL_ImageSlots[index].hwnd, nullptr, FALSE);
    return 0;
}

// Writes 256 words whatever the table holds, so colors must have room for all of them.
int ZUL_GetPalette(int *colors)
{
    int index;
    int result = CurrentPaletteImage(&index);
    if (result != 0)
        return result;
    RGBQUAD table[256];
    memset(table, 0, sizeof table);
    GetDIBColorTable(ZUL_ImageSlots[index].hdcMem, 0, 256, table);
    for (int i = 0; i < 256; i++)
        colors[i] = (table[i].rgbRed << 16) | (table[i].rgbGreen << 8) | table[i].rgbBlue;
    return 0;
}

void PasteBitmapIntoCurrentImage(HBITMAP bitmap)
{
    int index = ZUL_CurrentImage;
    if (bitmap == nullptr || !ImageSlotUsed(index))
        return;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    BITMAP info;
    if (GetObjectW(bitmap, sizeof info, &info) == 0)
        return;
    HDC source = CreateCompatibleDC(slot.hdcMem);
    HGDIOBJ old = SelectObject(source, bitmap);
    // Copies at the bitmap's own size from the top left corner; what reaches past the image is
    // clipped. Only the section changes, so the window shows it after a ZUL_UpdateImage.
    BitBlt(slot.hdcMem, 0, 0, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
    // Deselecting leaves the bitmap free for its owner, who still has to delete it.
    SelectObject(source, old);
    DeleteDC(source);
}
