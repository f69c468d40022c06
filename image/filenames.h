// File names, formats and dialog filters of image loading and saving.
// Platform-free: wide strings are the paths as the Windows calls take them.
#ifndef ZUL_IMAGE_FILENAMES_H
#define ZUL_IMAGE_FILENAMES_H

#include <cstddef>

// Longest path with its terminator, in characters (ANSI bytes or UTF-16 units).
const int ZUL_PATH_CAPACITY = 260;

struct SaveFormat {
    const wchar_t *mimeType;    // the encoder is chosen by exact match
    const wchar_t *extension;   // lower case, with its dot
};

// The save format numbered 0..4 (BMP, JPEG, GIF, PNG, TIFF), or nullptr.
const SaveFormat *SaveFormatOf(int format);

// Format written by the Save-as command for a filter index of the save
// dialog, or -1 when the index names none.
int SaveFormatOfFilterIndex(int filterIndex);

// The extension rule of saving: when the last four characters of path,
// lower-cased, are the extension, path is copied unchanged, otherwise the
// extension is appended.  0 done; 1 when the result (with its terminator)
// would not fit capacity, out then holds an empty string.
int PathWithExtension(const wchar_t *path, const wchar_t *extension, wchar_t *out, size_t capacity);

// The directory of a full path: everything up to and including its last
// '\\' or '/'; empty when there is none or it does not fit capacity.
void DirectoryOfPath(const wchar_t *path, wchar_t *out, size_t capacity);

// The name of a file replacement's temporary file: "~zul<pid>-<n>.tmp", the
// writing process's id and a count, both in lower-case hex (at most 8
// digits).  26 characters of capacity are always enough.
void TemporaryFileName(unsigned long pid, unsigned long count, wchar_t *out, size_t capacity);
// 1 when name is exactly such a name (nothing before or after it), with the
// process id it holds in *pid; 0 for every other name.
int TemporaryFileOwner(const wchar_t *name, unsigned long *pid);

// Filter entries of the dialogs, numbered from 1 as the dialogs count them.
const int LOAD_FILTER_COUNT = 9;   // the open dialog offers all of them
const int SAVE_FILTER_COUNT = 6;   // the save dialog the first six
// Pattern of entry index ("*.BMP;*.RLE;*.DIB" for 2), or "" outside 1..9.
const wchar_t *FilterPatternOf(int index);
// Writes the first count entries as the dialogs want them: display text and
// pattern, each ending in a 0 character, with one more 0 at the end.
// Returns the characters written including every terminator, or 0 when
// capacity is too small.
size_t BuildDialogFilter(int count, wchar_t *out, size_t capacity);

#endif
