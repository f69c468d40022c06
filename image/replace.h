// Checked file streams and the file replacement every save is written
// through (image/filestream_win.cpp).
#ifndef ZUL_IMAGE_REPLACE_H
#define ZUL_IMAGE_REPLACE_H

#include <windows.h>
#include <string>

struct IStream;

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
// A process killed while it wrote leaves its temporary file.  This deletes,
// in path's folder, every file whose name is exactly that of a temporary
// file (~zul<pid>-<n>.tmp) and whose process no longer runs, never another
// file; removed(name, pid, context) is told of each (removed may be
// nullptr).  Returns how many were deleted.  A temporary file still being
// written (by a process elsewhere whose id means nothing here) stays: its
// writer holds it open unshared.
typedef void (*StaleTemporaryRemoved)(const wchar_t *name, unsigned long pid, void *context);
int RemoveStaleTemporaries(const wchar_t *path, StaleTemporaryRemoved removed, void *context);
// Writes a file's contents into stream; 0 done.
typedef int (*FileWriter)(IStream *stream, void *context);
// write(stream, context) fills a replacement of path through a checked
// stream; committed only when the writer and every write succeeded.
// 0 written; 1 failed, path untouched and the temporary file deleted.
int WriteFileReplacing(const wchar_t *path, FileWriter write, void *context);
// size bytes into a replacement of path, committed only when all of them
// were written.  0 written; 1 failed, path untouched and the temporary file
// deleted.
int WriteBytesReplacing(const wchar_t *path, const void *bytes, size_t size);

#endif
