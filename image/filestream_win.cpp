// Files as the codec reads and writes them: a stream over an open file whose
// every read and write is checked, and the one way a file is written, under
// a temporary name beside its target that replaces the target only when it
// is complete.
#include "image/filenames.h"
#include "image/replace.h"
#include <objidl.h>
#include <new>
#include <string>

namespace {

// A stream that owns its handle closes it with its last reference; either
// kind forgets it when ended, so that a reference the codec keeps after a
// fault can never reach a closed (or reused) handle.
struct CheckedFileStream : public IStream {
    LONG references = 1;
    HANDLE file;
    bool owned;
    bool failed = false;

    CheckedFileStream(HANDLE handle, bool ownsHandle) : file(handle), owned(ownsHandle) {}
    virtual ~CheckedFileStream() { Forget(); }
    void Forget()
    {
        if (owned && file != INVALID_HANDLE_VALUE)
            CloseHandle(file);
        // Makes a second call harmless: EndCheckedFileStream forgets the handle first and the
        // destructor calls Forget again, which then finds nothing to close.
        file = INVALID_HANDLE_VALUE;
    }

    bool Usable() const { return file != INVALID_HANDLE_VALUE; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void **out) override
    {
        if (out == nullptr)
            return E_POINTER;
        if (IsEqualIID(id, IID_IUnknown) || IsEqualIID(id, IID_ISequentialStream) || IsEqualIID(id, IID_IStream)) {
            *out = static_cast<IStream *>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        LONG left = InterlockedDecrement(&references);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    HRESULT STDMETHODCALLTYPE Read(void *buffer, ULONG count, ULONG *done) override
    {
        DWORD got = 0;
        bool ok = Usable() && ReadFile(file, buffer, count, &got, nullptr);
        if (done != nullptr)
            *done = got;
        if (!ok)
            return STG_E_READFAULT;
        // Fewer bytes than asked is the end of the file, not a fault: with 1000 bytes left, a read
        // of 4096 sets done to 1000 and returns S_FALSE. Failed reads leave the failed flag alone.
        return got == count ? S_OK : S_FALSE;
    }
    // A write that does not go through whole fails the stream for good: the
    // file is then never renamed over its target, whatever the codec does.
    HRESULT STDMETHODCALLTYPE Write(const void *buffer, ULONG count, ULONG *done) override
    {
        DWORD put = 0;
        // put stays 0 when the handle is gone or an earlier write failed, since WriteFile is then
        // not reached; a partly written block counts as a failure.
        bool ok = Usable() && !failed && WriteFile(file, buffer, count, &put, nullptr) && put == count;
        if (done != nullptr)
            *done = put;
        if (ok)
            return S_OK;
        failed = true;
        return STG_E_MEDIUMFULL;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER *position) override
    {
        static const DWORD methods[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
        LARGE_INTEGER now;
        // The origin test must come before the table lookup: STREAM_SEEK_SET, CUR and END are 0, 1
        // and 2, and a larger value would index past methods.
        if (!Usable() || origin > 2 || !SetFilePointerEx(file, move, &now, methods[origin]))
            return STG_E_INVALIDFUNCTION;
        if (position != nullptr)
            position->QuadPart = static_cast<ULONGLONG>(now.QuadPart);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER size) override
    {
        LARGE_INTEGER kept, zero = {}, end;
        end.QuadPart = static_cast<LONGLONG>(size.QuadPart);
        // SetEndOfFile cuts or extends the file at its pointer, so the pointer first has to go to
        // the new size; the zero move only reads the present position into kept.
        bool ok = Usable() && !failed && SetFilePointerEx(file, zero, &kept, FILE_CURRENT) &&
                  SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
        if (Usable())
            SetFilePointerEx(file, kept, nullptr, FILE_BEGIN);
        if (ok)
            return S_OK;
        failed = true;
        return STG_E_MEDIUMFULL;
    }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream *, ULARGE_INTEGER, ULARGE_INTEGER *, ULARGE_INTEGER *) override
    {
        return E_NOTIMPL;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override
    {
        return STG_E_INVALIDFUNCTION;
    }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG *stat, DWORD) override
    {
        LARGE_INTEGER size;
        if (stat == nullptr)
            return STG_E_INVALIDPOINTER;
        if (!Usable() || !GetFileSizeEx(file, &size))
            return STG_E_ACCESSDENIED;
        *stat = STATSTG();
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = static_cast<ULONGLONG>(size.QuadPart);
        stat->grfMode = STGM_READWRITE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream **out) override
    {
        if (out != nullptr)
            *out = nullptr;
        return E_NOTIMPL;
    }
};

CheckedFileStream *AsChecked(IStream *stream)
{
    // The cast checks nothing: the stream must come from CreateCheckedFileStream, as another
    // IStream would be read as if it had this type's fields.
    return static_cast<CheckedFileStream *>(stream);
}

// The full path of path's folder, ending in its separator; empty when it
// cannot be told.
std::wstring FolderOf(const wchar_t *path)
{
    // With no buffer the call returns the size including the terminator, with one that is large
    // enough the length without it: for C:\a.bmp first 9, then 8.
    DWORD needed = GetFullPathNameW(path, 0, nullptr, nullptr);
    if (needed == 0)
        return std::wstring();
    std::wstring full(needed, L'\0');
    DWORD length = GetFullPathNameW(path, needed, &full[0], nullptr);
    // A length of needed or more means the path grew between the two calls, for instance through a
    // changed current directory, and full does not hold it.
    if (length == 0 || length >= needed)
        return std::wstring();
    full.resize(length);
    size_t slash = full.find_last_of(L"\\/");
    return slash == std::wstring::npos ? std::wstring() : full.substr(0, slash + 1);
}

// A new, empty file of a name of its own in folder (a short name, so that a
// target whose own name is as long as a path may be still gets one).
HANDLE CreateTemporaryFileIn(const std::wstring &folder, std::wstring *name)
{
    // Shared by all threads of the process; each increment gives a different number, so two
    // writers at once try different names.
    static LONG counter = 0;
    for (int attempt = 0; attempt < 100; attempt++) {
        wchar_t leaf[40];
        TemporaryFileName(GetCurrentProcessId(), static_cast<unsigned long>(InterlockedIncrement(&counter)), leaf,
                          sizeof leaf / sizeof leaf[0]);
        *name = folder + leaf;
        HANDLE file = CreateFileW(name->c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        // Only a taken name is worth another number. Other errors return at once, with the last
        // error still set for OpenReplacement to store.
        if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS)
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

// Whether process pid still runs: one that cannot be opened for want of
// rights runs; one that is gone (no such id) or has ended does not.
bool ProcessRuns(DWORD pid)
{
    HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    // Opening succeeds for an ended process while someone still holds a handle to it, so the
    // handle's state decides; a zero timeout asks without waiting.
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return !ended;
}

}  // namespace

int RemoveStaleTemporaries(const wchar_t *path, StaleTemporaryRemoved removed, void *context)
{
    const std::wstring folder = path != nullptr ? FolderOf(path) : std::wstring();
    if (folder.empty())
        return 0;
    WIN32_FIND_DATAW found;
    HANDLE search = FindFirstFileW((folder + L"~zul*.tmp").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return 0;
    int count = 0;
    do {
        unsigned long pid = 0;
        // pid is compared only once TemporaryFileOwner has accepted the name. This process's own
        // files are passed over since a write may be under way; an id reused by a running process
        // just leaves the file in place.
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) || !TemporaryFileOwner(found.cFileName, &pid) ||
            pid == GetCurrentProcessId() || ProcessRuns(pid))
            continue;
        if (DeleteFileW((folder + found.cFileName).c_str())) {
            count++;
            // The name lies in found, which the next FindNextFileW overwrites, so a callback must
            // copy it to keep it.
            if (removed != nullptr)
                removed(found.cFileName, pid, context);
        }
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return count;
}

IStream *CreateCheckedFileStream(HANDLE file, int ownsFile)
{
    // Null when memory runs out; the handle is then still open and the caller's to close, even
    // with ownsFile set.
    return new (std::nothrow) CheckedFileStream(file, ownsFile != 0);
}

int CheckedFileStreamFailed(IStream *stream)
{
    return AsChecked(stream)->failed ? 1 : 0;
}

void EndCheckedFileStream(IStream *stream)
{
    // Ask CheckedFileStreamFailed before this point, as the Release may delete the stream.
    AsChecked(stream)->Forget();
    stream->Release();
}

int OpenReplacement(const wchar_t *path, FileReplacement *replacement)
{
    if (path == nullptr || *path == 0)
        return 1;
    DWORD attributes = GetFileAttributesW(path);
    // A missing target gives INVALID_FILE_ATTRIBUTES, which has every bit set, the directory bit
    // too, so it is ruled out first.
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return 1;
    std::wstring folder = FolderOf(path);
    if (folder.empty())
        return 1;
    std::wstring temporary;
    HANDLE file = CreateTemporaryFileIn(folder, &temporary);
    if (file == INVALID_HANDLE_VALUE) {
        replacement->error = GetLastError();
        return 1;
    }
    replacement->file = file;
    replacement->temporary = temporary;
    replacement->target = path;
    return 0;
}

void DiscardReplacement(FileReplacement *replacement)
{
    // The handle goes first: the file was opened without sharing, so DeleteFileW would fail while
    // it is open. Clearing both fields lets a second call do nothing.
    if (replacement->file != INVALID_HANDLE_VALUE)
        CloseHandle(replacement->file);
    replacement->file = INVALID_HANDLE_VALUE;
    if (!replacement->temporary.empty())
        DeleteFileW(replacement->temporary.c_str());
    replacement->temporary.clear();
}

int CommitReplacement(FileReplacement *replacement)
{
    int failed = 0;
    // The data must be on disk before the rename; otherwise a power cut could leave the target's
    // name on incomplete contents.
    if (!FlushFileBuffers(replacement->file)) {
        replacement->error = GetLastError();
        failed = 1;
    }
    // CloseHandle stands first so that it runs even after a failed flush, whose error is then
    // kept.
    if (!CloseHandle(replacement->file) && !failed) {
        replacement->error = GetLastError();
        failed = 1;
    }
    replacement->file = INVALID_HANDLE_VALUE;
    // The handle has to be closed by now, as the rename would fail on a file open without sharing.
    if (!failed && !MoveFileExW(replacement->temporary.c_str(), replacement->target.c_str(),
                                MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        replacement->error = GetLastError();
        failed = 2;
    }
    if (failed)
        DiscardReplacement(replacement);
    replacement->temporary.clear();
    return failed;
}

int WriteFileReplacing(const wchar_t *path, FileWriter write, void *context)
{
    FileReplacement replacement;
    if (write == nullptr || OpenReplacement(path, &replacement) != 0)
        return 1;
    // Not owned: the handle must outlive the stream, since CommitReplacement still flushes and
    // closes it.
    IStream *stream = CreateCheckedFileStream(replacement.file, 0);
    // The flag is asked even when write returns 0, because a codec may pass over a failed Write.
    bool written = stream != nullptr && write(stream, context) == 0 && !CheckedFileStreamFailed(stream);
    if (stream != nullptr)
        EndCheckedFileStream(stream);
    if (!written) {
        DiscardReplacement(&replacement);
        return 1;
    }
    return CommitReplacement(&replacement) == 0 ? 0 : 1;
}

int WriteBytesReplacing(const wchar_t *path, const void *bytes, size_t size)
{
    FileReplacement replacement;
    // With size 0 the loop is skipped and the target becomes an empty file.
    int failed = OpenReplacement(path, &replacement);
    const unsigned char *from = static_cast<const unsigned char *>(bytes);
    // A gigabyte at most per call: WriteFile takes a DWORD count.
    for (size_t done = 0; !failed && done < size;) {
        DWORD wrote = 0;
        const size_t left = size - done;
        const DWORD chunk = left > (1u << 30) ? (1u << 30) : (DWORD)left;
        // A short write is carried on from done; one that writes nothing counts as a failure, or
        // the loop would never end.
        failed = !WriteFile(replacement.file, from + done, chunk, &wrote, nullptr) || wrote == 0;
        done += wrote;
    }
    if (failed) {
        DiscardReplacement(&replacement);
        return 1;
    }
    return CommitReplacement(&replacement) == 0 ? 0 : 1;
}
