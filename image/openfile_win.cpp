// Image files as user programs open them (zulkan.h): a file's size, and a
// new image window of that size holding the file, made as a file dropped on
// the control window is made.
#include <cstdio>

#include "image/filenames.h"
#include "image/files.h"
#include "image/codec.h"
#include "base/base.h"

enum { WINDOW_NAME_MAX = 255 };   // bytes of a window name

void FormatFileImageName(int slot, const char *fileName, char *out, size_t capacity)
{
    std::snprintf(out, capacity, "%03d %s", slot, fileName);
    size_t keep = AnsiFitLength(out, WINDOW_NAME_MAX);
    out[keep] = 0;
}

// The file's name without its folder, in the ANSI code page; empty when the
// path names no file.
static void FileNameOfPath(const wchar_t *path, char *out, int capacity)
{
    out[0] = 0;
    wchar_t full[ZUL_PATH_CAPACITY];
    wchar_t *filePart = nullptr;
    DWORD length = GetFullPathNameW(path, ZUL_PATH_CAPACITY, full, &filePart);
    if (length == 0 || length >= static_cast<DWORD>(ZUL_PATH_CAPACITY) || filePart == nullptr)
        return;
    WideToAnsi(filePart, out, capacity);
}

// The size of the image file at the wide path; 0, or 1 (and 0 x 0) when it
// cannot be read as an image.
static int WideFileSize(const wchar_t *path, int *width, int *height)
{
    CodecImageSize(path, width, height);
    if (*width > 0 && *height > 0)
        return 0;
    *width = *height = 0;
    return 1;
}

extern "C" {

int ZUL_ImageFileSize(const char *path, int *width, int *height)
{
    int w = 0, h = 0;
    wchar_t widePath[ZUL_PATH_CAPACITY];
    int result = PathToWide(path, widePath) == 0 ? WideFileSize(widePath, &w, &h) : 1;
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return result;
}

int ZUL_OpenImageFile(int image, const char *path)
{
    return ZUL_OpenImageFileAt(image, path, -1, -1);
}

int ZUL_OpenImageFileAt(int image, const char *path, int x, int y)
{
    if (static_cast<unsigned>(image) >= ZUL_MAX_IMAGES)
        return 4;
    wchar_t widePath[ZUL_PATH_CAPACITY];
    int width = 0, height = 0;
    if (PathToWide(path, widePath) != 0 || WideFileSize(widePath, &width, &height) != 0)
        return 1;
    char fileName[2 * ZUL_PATH_CAPACITY];
    FileNameOfPath(widePath, fileName, sizeof fileName);
    char name[8 + sizeof fileName];
    FormatFileImageName(image, fileName, name, sizeof name);
    int created = ZUL_CreateImage(image, name, x, y, width, height, 100);
    if (created != 0)
        return created;
    // The file was read a moment ago; should it fail now, no empty window
    // is left behind and the previous image is current again.
    if (ZUL_LoadImage(path, 0, 0) != 0) {
        ZUL_DestroyImage(image);
        ZUL_RestoreImage();
        return 1;
    }
    ZUL_UpdateImage(image);
    return 0;
}

} // extern "C"
