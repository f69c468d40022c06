// Image files: the open and save commands and dialogs, drops, and the paths
// and names they use (Win32 side).
#ifndef ZUL_IMAGE_FILES_H
#define ZUL_IMAGE_FILES_H

#include <windows.h>
#include <shellapi.h>
#include <stddef.h>

// The one load of a file into the current image, by a wide-character path:
// ZUL_LoadImage's conversion of its ANSI path ends here, and so do the
// drops whose path the ANSI code page cannot hold.  Results and effects as
// ZUL_LoadImage's.  Worker thread.
int LoadFileIntoCurrentImage(const wchar_t *path, int x, int y);

// Commands and drops of the image window that work on files.
void LoadImageCommand(HWND hwnd, int);
void SaveImageCommand(HWND hwnd, int);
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

// The folders the open and save dialogs start in, remembered between them
// (set at start-up by ZUL_Run), in both encodings.
struct ImageFileFolders {
    wchar_t loadDirW[260];
    char loadDirA[260];
    wchar_t saveDirW[260];
    char saveDirA[260];
};
extern ImageFileFolders ImageFolders;

// Filter indexes last chosen in the open and save dialogs (2, BMP, at start).
extern int LoadFilterIndex;
extern int SaveFilterIndex;
// The open and save dialogs: 0 with the chosen path (ANSI, capacity 260
// bytes) and the filter index and directory remembered; 1 when cancelled or
// when the chosen path does not fit, nothing remembered then.
int LoadFileDialog(char *path);
int SaveFileDialog(char *path);

#endif
