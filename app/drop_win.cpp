// Files dropped on the control window: each readable image opens in a new
// image window in the next free slot, named "%03d %s" after the slot and the
// file, through the worker's requests 9001 (create), 9003 (load) and 9002
// (redraw).  Main thread only; the control window refuses drops during a run
// and during a point input.  A file whose path the ANSI code page cannot
// hold is loaded by its wide path and named with the ANSI form of its name.
#include "app/app.h"
#include "image/files.h"
#include "image/codec.h"

#include <cstring>

namespace {

const int kPathCapacity = 260;     // characters of a name or full path, with the terminator
const int kAnsiCapacity = 260;     // bytes of its ANSI form, with the terminator

// A dropped file as the requests need it.
struct DroppedFile {
    wchar_t fullPath[kPathCapacity];
    const wchar_t *fileName;        // inside fullPath
    char fullPathA[kAnsiCapacity];
    bool ansiPathExact;             // fullPathA names the very same file
    char fileNameA[2 * kPathCapacity]; // room for two bytes a character
    int width, height;
};

// The full path of dropped file i; 0 when it fits and has a file-name part.
// Names and paths that do not fit are skipped rather than cut, since a cut
// path names another file.
int QueryDroppedPath(HDROP drop, UINT i, DroppedFile *file)
{
    UINT length = DragQueryFileW(drop, i, nullptr, 0);
    if (length == 0 || length >= (UINT)kPathCapacity) return 1;
    wchar_t name[kPathCapacity];
    if (DragQueryFileW(drop, i, name, kPathCapacity) != length) return 1;
    wchar_t *filePart = nullptr;
    DWORD full = GetFullPathNameW(name, kPathCapacity, file->fullPath, &filePart);
    if (full == 0 || full >= (DWORD)kPathCapacity) return 1;
    if (!filePart || !*filePart) return 1;
    file->fileName = filePart;
    return 0;
}

// The file drawn into the new image: by its ANSI path as the request takes
// it, or by its wide path where the ANSI code page cannot hold the path.
int LoadDroppedFile(const DroppedFile &file, int slot)
{
    if (file.ansiPathExact)
        return PostLoadImageFile(slot, file.fullPathA);
    return PostLoadImageFileWide(slot, file.fullPath);
}

// Opens the file in the first free slot from *slot on; the slot counter is
// shared by all files of one drop.
void OpenDroppedFile(const DroppedFile &file, int *slot)
{
    char name[8 + sizeof file.fileNameA];
    for (;;) {
        FormatFileImageName(*slot, file.fileNameA, name, sizeof name);
        int result = PostCreateImage(*slot, name, file.width, file.height, 32);
        *slot += 1;
        if (result == 0) {
            LoadDroppedFile(file, *slot - 1);
            PostRedrawImage(*slot - 1);
            ZUL_RestoreImage();
            return;
        }
        if (result != 1 || *slot >= ZUL_MAX_IMAGES) return;
    }
}

} // namespace

void DropFilesOnControlWindow(HDROP drop)
{
    UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    int slot = 0;
    for (UINT i = 0; i < count; ++i) {
        DroppedFile file;
        if (QueryDroppedPath(drop, i, &file) != 0) continue;
        CodecImageSize(file.fullPath, &file.width, &file.height);
        if (file.width <= 0 || file.height <= 0) continue;
        file.ansiPathExact = AnsiForm(file.fullPath, file.fullPathA, kAnsiCapacity);
        AnsiForm(file.fileName, file.fileNameA, sizeof file.fileNameA);
        OpenDroppedFile(file, &slot);
    }
    DragFinish(drop);
}
