// Image files: loading a file into the current image, saving the current
// image in one of five formats, the open and save dialogs, the image
// window's load and save commands and files dropped on an image window.
// Every file goes through the image codec (image/codec_win.cpp).
#include "image/image.h"
#include "image/files.h"
#include "image/codec.h"
#include "image/save.h"
#include "image/filenames.h"
#include "image/indexing.h"
#include "base/base.h"
#include <commdlg.h>
#include <shellapi.h>
#include <cstdlib>
#include <cstring>

ImageFileFolders ImageFolders;
int LoadFilterIndex = 2;
int SaveFilterIndex = 2;

static int IsLiveImage(int index)
{
    return index >= 0 && index < ZUL_MAX_IMAGES && ImageSlotUsed(index);
}

// An ANSI path as the codec takes it (see image.h).
int PathToWide(const char *path, wchar_t *out)
{
    if (path == nullptr)
        return 1;
    size_t length = strnlen(path, ZUL_PATH_CAPACITY);
    if (length == 0 || length >= static_cast<size_t>(ZUL_PATH_CAPACITY))
        return 1;
    AnsiToWide(path, out, ZUL_PATH_CAPACITY);
    return 0;
}

static void InvalidateCurrentImage()
{
    int index = ZUL_CurrentImage;
    if (IsLiveImage(index))
        InvalidateRect(ZUL_ImageSlots[index].hwnd, nullptr, FALSE);
}

// ---- Loading --------------------------------------------------------------

// The bytes of a slot's pixel memory: 32-bit words without padding, 8-bit
// rows padded to 4 bytes.
static size_t PixelBytesOf(const ImageSlot &slot)
{
    size_t rowBytes = slot.bits == 8 ? (static_cast<size_t>(slot.width) + 3) & ~static_cast<size_t>(3)
                                     : static_cast<size_t>(slot.width) * 4;
    return rowBytes * static_cast<size_t>(slot.height);
}

static unsigned char *PixelMemoryOf(int index)
{
    return ZUL_ImageSlots[index].bits == 8 ? ZUL_Pixels8[index]
                                           : reinterpret_cast<unsigned char *>(ZUL_Pixels32[index]);
}

// Colour words are 0x00RRGGBB, while the codec writes an opaque alpha into
// the top byte of every 32-bit pixel it draws: the drawn rectangle, clipped
// to the image, gets its top byte cleared.
static void ClearTopBytes(int index, int x, int y, int width, int height)
{
    const ImageSlot &slot = ZUL_ImageSlots[index];
    long long left = x < 0 ? 0 : x, top = y < 0 ? 0 : y;
    long long right = static_cast<long long>(x) + width, bottom = static_cast<long long>(y) + height;
    if (right > slot.width) right = slot.width;
    if (bottom > slot.height) bottom = slot.height;
    unsigned int *pixels = ZUL_Pixels32[index];
    for (long long row = top; row < bottom; row++)
        for (long long column = left; column < right; column++)
            pixels[column + row * slot.width] &= 0x00FFFFFFu;
}

// For an 8-bit image the file's colour table replaces the image's first.
// When the drawing then fails (or the codec faults half way through), the
// old table and pixels are put back, so a failed load leaves the image as
// it was.
static int DrawFileIntoImage(CodecImage file, int index, int x, int y)
{
    int width = 0, height = 0;
    CodecGetSize(file, &width, &height);
    if (width == 0 || height == 0)
        return 1;
    const ImageSlot &slot = ZUL_ImageSlots[index];
    int previous[256];
    int colors[256];
    int count = 0;
    bool replaceTable = slot.bits == 8 && ZUL_GetPalette(previous) == 0;
    if (replaceTable && (count = CodecGetPalette(file, colors, 256)) < 0)
        return 1;
    size_t pixelBytes = PixelBytesOf(slot);
    unsigned char *kept = static_cast<unsigned char *>(malloc(pixelBytes > 0 ? pixelBytes : 1));
    if (kept == nullptr)
        return 1;
    memcpy(kept, PixelMemoryOf(index), pixelBytes);
    if (replaceTable)
        ZUL_SetPalette(colors, count);
    GdiFlush();
    int drawn = CodecDrawImage(file, slot.hdcMem, x, y, width, height);
    GdiFlush();
    if (drawn != 0) {
        memcpy(PixelMemoryOf(index), kept, pixelBytes);
        if (replaceTable)
            ZUL_SetPalette(previous, 256);
    } else if (slot.bits == 32) {
        ClearTopBytes(index, x, y, width, height);
    }
    free(kept);
    return drawn == 0 ? 0 : 1;
}

// The one load of a file into the current image, for every path that loads
// one: the file at its own size with its top-left corner at (x, y), clipped.
// 0 loaded; 1 the file cannot be read as an image (nothing changed); 2 no
// live current image.  The window is not repainted.  Worker thread.
int LoadFileIntoCurrentImage(const wchar_t *path, int x, int y)
{
    if (!IsLiveImage(ZUL_CurrentImage))
        return 2;
    CodecImage file = CodecLoadFile(path);
    int result = DrawFileIntoImage(file, ZUL_CurrentImage, x, y);
    CodecRelease(file);
    return result;
}

// The same by an ANSI path.
int ZUL_LoadImage(const char *path, int x, int y)
{
    if (!IsLiveImage(ZUL_CurrentImage))
        return 2;
    wchar_t widePath[ZUL_PATH_CAPACITY];
    if (PathToWide(path, widePath) != 0)
        return 1;
    return LoadFileIntoCurrentImage(widePath, x, y);
}

// ---- Saving ---------------------------------------------------------------

// The rectangle of a 32-bit image as packed words, or nullptr when it is too
// large for memory.  The caller frees it.
static unsigned int *CopyOf32BitArea(int width, int height)
{
    size_t pixels = static_cast<size_t>(width);
    if (pixels > static_cast<size_t>(-1) / 4 / static_cast<size_t>(height))
        return nullptr;
    pixels *= static_cast<size_t>(height);
    unsigned int *buffer = static_cast<unsigned int *>(malloc(pixels * 4));
    if (buffer != nullptr)
        ZUL_GetImageArea(buffer, 0, 0, width, height);
    return buffer;
}

// The 8-bit image's indices under its own colour table.
static int IndexedAreaOf8BitImage(int width, int height, IndexedArea *area)
{
    int colors[256];
    if (ZUL_GetPalette(colors) != 0 || MakeIndexedArea(width, height, colors, area) != 0)
        return 1;
    for (int y = 0; y < height; y++)
        ZUL_GetImageArea(area->bits + area->stride * static_cast<size_t>(y), 0, y, width, 1);
    return 0;
}

// 32-bit images go through the save of pixels that the console composer
// uses too; 8-bit images are handed to the encoder with their colour table
// and indices.
static int SaveCurrentArea(int index, int width, int height, int format, const wchar_t *path)
{
    if (ZUL_ImageSlots[index].bits != 8) {
        unsigned int *pixels = CopyOf32BitArea(width, height);
        int result = pixels != nullptr ? SavePixelsToFile(path, format, pixels, width, height, 0, ZUL_JpegQuality) : 1;
        free(pixels);
        return result;
    }
    IndexedArea area = {};
    int result = 1;
    if (IndexedAreaOf8BitImage(width, height, &area) == 0) {
        CodecImage bitmap = CodecBitmapOfIndexedArea(&area);
        result = SaveCodecBitmap(bitmap, path, format, 0, ZUL_JpegQuality);
        CodecRelease(bitmap);
    }
    ReleaseIndexedArea(&area);
    return result;
}

// Writes (0, 0)-(width-1, height-1) of the current image, pixels outside it
// as 0, in format 0..4 (BMP, JPEG, GIF, PNG, TIFF); the format's extension is
// appended unless the path ends with it.  0 saved; 1 codec failure, unknown
// format or a path that does not fit; 2 zero or negative size; 3 no live
// current image.  Worker thread.
int ZUL_SaveImage(int width, int height, int format, const char *path)
{
    int index = ZUL_CurrentImage;
    if (!IsLiveImage(index))
        return 3;
    if (width <= 0 || height <= 0)
        return 2;
    const SaveFormat *saveFormat = SaveFormatOf(format);
    if (saveFormat == nullptr)
        return 1;
    wchar_t widePath[ZUL_PATH_CAPACITY];
    wchar_t target[ZUL_PATH_CAPACITY];
    if (PathToWide(path, widePath) != 0 ||
        PathWithExtension(widePath, saveFormat->extension, target, ZUL_PATH_CAPACITY) != 0)
        return 1;
    return SaveCurrentArea(index, width, height, format, target);
}

// ---- Dialogs --------------------------------------------------------------

// What tells the open dialog from the save dialog, and where each keeps the
// filter index and directory it remembers for the next time.
struct FileDialogKind {
    bool save;
    int filterCount;
    const wchar_t *title;
    DWORD flags;
    int *filterIndex;
    wchar_t *directoryW;
    char *directoryA;
};

// The directory of the chosen file, from its full path.
static void RememberDirectory(const wchar_t *chosen, const FileDialogKind &kind)
{
    wchar_t full[ZUL_PATH_CAPACITY];
    DWORD length = GetFullPathNameW(chosen, ZUL_PATH_CAPACITY, full, nullptr);
    if (length == 0 || length >= static_cast<DWORD>(ZUL_PATH_CAPACITY))
        return;
    DirectoryOfPath(full, kind.directoryW, ZUL_PATH_CAPACITY);
    WideToAnsi(kind.directoryW, kind.directoryA, ZUL_PATH_CAPACITY);
}

// The chosen path in the ANSI code page; 1 when it needs more than 260 bytes.
static int ChosenPathToAnsi(const wchar_t *chosen, char *path)
{
    int needed = WideCharToMultiByte(CP_ACP, 0, chosen, -1, nullptr, 0, nullptr, nullptr);
    if (needed <= 1 || needed > ZUL_PATH_CAPACITY)
        return 1;
    WideToAnsi(chosen, path, ZUL_PATH_CAPACITY);
    return 0;
}

// Shows the dialog starting with the given file name; on a choice, the path
// in the ANSI code page, the filter index and the directory are kept.
static int RunFileDialog(const FileDialogKind &kind, const wchar_t *initialName, char *path)
{
    wchar_t filter[512];
    BuildDialogFilter(kind.filterCount, filter, 512);
    wchar_t file[ZUL_PATH_CAPACITY];
    lstrcpynW(file, initialName, ZUL_PATH_CAPACITY);
    OPENFILENAMEW dialog = {};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = nullptr;
    dialog.lpstrFilter = filter;
    dialog.nFilterIndex = static_cast<DWORD>(*kind.filterIndex);
    dialog.lpstrFile = file;
    dialog.nMaxFile = ZUL_PATH_CAPACITY;
    dialog.lpstrInitialDir = kind.directoryW;
    dialog.lpstrTitle = kind.title;
    dialog.Flags = kind.flags;
    BOOL chosen = kind.save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
    if (!chosen || ChosenPathToAnsi(file, path) != 0)
        return 1;
    *kind.filterIndex = static_cast<int>(dialog.nFilterIndex);
    RememberDirectory(file, kind);
    return 0;
}

// The open dialog of "&Load image file": the file-name field starts with
// the remembered filter's pattern.
int LoadFileDialog(char *path)
{
    const FileDialogKind kind = {false, LOAD_FILTER_COUNT, L"Load image file",
                                 OFN_EXPLORER | OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY,
                                 &LoadFilterIndex, ImageFolders.loadDirW, ImageFolders.loadDirA};
    return RunFileDialog(kind, FilterPatternOf(LoadFilterIndex), path);
}

// The save dialog of "&Save as": no default extension, ZUL_SaveImage adds it.
int SaveFileDialog(char *path)
{
    const FileDialogKind kind = {true, SAVE_FILTER_COUNT, L"Save as", OFN_EXPLORER | OFN_PATHMUSTEXIST | OFN_OVERWRITEPROMPT,
                                 &SaveFilterIndex, ImageFolders.saveDirW, ImageFolders.saveDirA};
    return RunFileDialog(kind, L"noname", path);
}

// ---- Commands and drops ---------------------------------------------------

// "&Load image file" (1004): the window's image becomes and stays current;
// the chosen file is drawn at (0, 0).  The result is not reported.
void LoadImageCommand(HWND hwnd, int)
{
    if (SelectImageOfWindow(hwnd) < 0)
        return;
    char path[ZUL_PATH_CAPACITY];
    if (LoadFileDialog(path) != 0)
        return;
    ZUL_LoadImage(path, 0, 0);
    InvalidateCurrentImage();
}

static void SaveCurrentImage(int format, const char *path)
{
    int index = ZUL_CurrentImage;
    int width = 0, height = 0;
    if (index >= 0 && index < ZUL_MAX_IMAGES) {
        width = ZUL_ImageSlots[index].width;
        height = ZUL_ImageSlots[index].height;
    }
    if (format != ZUL_FORMAT_JPEG) {
        ZUL_SaveImage(width, height, format, path);
        return;
    }
    // The command always writes JPEG at full quality and leaves the
    // program's own setting as it was.
    int kept = ZUL_JpegQuality;
    ZUL_JpegQuality = 100;
    ZUL_SaveImage(width, height, format, path);
    ZUL_JpegQuality = kept;
}

// "&Save as" (1010): the window's image becomes and stays current; the
// dialog's filter chooses the format.  The result is not reported.
void SaveImageCommand(HWND hwnd, int)
{
    if (SelectImageOfWindow(hwnd) < 0)
        return;
    char path[ZUL_PATH_CAPACITY];
    if (SaveFileDialog(path) != 0)
        return;
    int format = SaveFormatOfFilterIndex(SaveFilterIndex);
    if (format >= 0)
        SaveCurrentImage(format, path);
}

// The first dropped file is drawn at (0, 0) of the window's image, which is
// current only for the load.  The name goes by its ANSI form when that names
// the very same file, by its wide form otherwise (the rule of every drop).
static void LoadDroppedFile(HWND hwnd, HDROP drop)
{
    wchar_t name[ZUL_PATH_CAPACITY];
    UINT length = DragQueryFileW(drop, 0, nullptr, 0);
    if (length == 0 || length >= static_cast<UINT>(ZUL_PATH_CAPACITY) ||
        DragQueryFileW(drop, 0, name, ZUL_PATH_CAPACITY) != length)
        return;
    char ansiName[ZUL_PATH_CAPACITY];
    bool exact = AnsiForm(name, ansiName, ZUL_PATH_CAPACITY);
    if (SelectImageOfWindow(hwnd) < 0)
        return;
    if (exact)
        ZUL_LoadImage(ansiName, 0, 0);
    else
        LoadFileIntoCurrentImage(name, 0, 0);
    InvalidateCurrentImage();
    ZUL_RestoreImage();
}

void DropFilesOnImageWindow(HWND hwnd, HDROP drop)
{
    LoadDroppedFile(hwnd, drop);
    DragFinish(drop);
    SetForegroundWindow(hwnd);
}
