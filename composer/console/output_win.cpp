// zulcompose's output: OUT written as a file replacement (a temporary name
// beside it, every write checked, flushed and renamed over OUT only once
// complete), as every save of the framework is.  BMP, TIFF and PNG are
// streamed through the row writers (JPEG too); GIF is held whole and encoded
// by the image codec at the end.
#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "composer/console/cmdline.h"
#include "composer/console/formats.h"
#include "composer/console/internal.h"
#include "composer/console/output.h"
#include "composer/console/report.h"
#include "composer/console/rowwriter.h"
#include "composer/console/workpool.h"

struct PrintOutput {
    PrintOutputSettings settings;
    FileReplacement replacement;   // streamed formats: the file being written
    RowFile *rows;         // streamed formats
    unsigned *whole;       // GIF: the picture until the end
    int rowsDone;
    unsigned long long unflushed;   // bytes written since the last flush began
    WorkPool *flusher;              // its one worker flushes the file while more is written
    int flushBegun;                 // a flush was begun on it and not yet waited for
    std::atomic<int> flushing;      // 1 while that flush runs
    std::atomic<unsigned long> flushError;   // the system's error of a flush that failed, 0 none
};

namespace {

// The codec recorded 96 dpi when no resolution was asked for; so do we.
const double DEFAULT_DPI = 96;

int Streamed(int format)
{
    return OutputFormatOf(format).start != nullptr;
}

// The file is flushed to the disk every this many bytes as it is written,
// on a thread of its own while the writes go on, so that the flush before
// the rename has only the last of them left to do.
const unsigned long long kFlushEveryBytes = 64ULL << 20;

// The flusher's share (share 0, the caller's, has none).
void FlushOnFlusher(void *context, int share, int)
{
    PrintOutput *out = static_cast<PrintOutput *>(context);
    if (share != 1) return;
    if (!FlushFileBuffers(out->replacement.file)) out->flushError = GetLastError();
    out->flushing = 0;
}

// Waits for the flush under way, if any.
void SettleFlusher(PrintOutput *out)
{
    if (out->flushBegun) FinishPoolJob(out->flusher);
    out->flushBegun = 0;
}

// Begins a flush of what is written so far unless one is still running
// (the next begins when it is done).
void FlushInBackground(PrintOutput *out)
{
    if (!out->flusher || out->flushing) return;
    SettleFlusher(out);
    out->unflushed = 0;
    out->flushing = 1;
    BeginPoolJob(out->flusher, 2, FlushOnFlusher, out);
    out->flushBegun = 1;
}

// Why a write failed, for the message.
const char *WriteFailure(DWORD error)
{
    switch (error) {
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ": the disk is full";
    case ERROR_ACCESS_DENIED: return ": access denied";
    default: return "";
    }
}

int CannotWrite(PrintOutput *out)
{
    // The reason is read from replacement.error, so code that fails a write has to store its error
    // there first; a zero there adds no reason.
    return Report(EXIT_CANNOT_WRITE, "cannot write %s%s", ShownName(out->settings.path).c_str(),
                  WriteFailure(out->replacement.error));
}

int WriteToFile(void *context, unsigned long long offset, const void *bytes, size_t size)
{
    PrintOutput *out = static_cast<PrintOutput *>(context);
    LARGE_INTEGER at;
    at.QuadPart = (LONGLONG)offset;
    if (!SetFilePointerEx(out->replacement.file, at, nullptr, FILE_BEGIN)) {
        out->replacement.error = GetLastError();
        return 1;
    }
    const char *from = static_cast<const char *>(bytes);
    while (size > 0) {
        DWORD part = size > (1u << 26) ? (1u << 26) : (DWORD)size, written = 0;
        if (!WriteFile(out->replacement.file, from, part, &written, nullptr) || written != part) {
            out->replacement.error = written != part && GetLastError() == 0 ? ERROR_DISK_FULL : GetLastError();
            return 1;
        }
        from += part;
        size -= part;
        out->unflushed += part;
    }
    if (out->flushError) {
        out->replacement.error = out->flushError;
        return 1;
    }
    if (out->unflushed >= kFlushEveryBytes) FlushInBackground(out);
    return 0;
}

void FreeOutput(PrintOutput *out)
{
    FreeRowFile(out->rows);
    SettleFlusher(out);
    StopWorkPool(out->flusher);
    std::free(out->whole);
    delete out;
}

// GIF: the framework's own save, which writes and renames the file.
int FinishWholePicture(PrintOutput *out)
{
    const PrintOutputSettings &s = out->settings;
    int saved = SavePixelsToFile(s.path, s.format, out->whole, s.width, s.height, s.dpi, s.quality);
    // Cleared as well as freed, because on failure FinishPrintOutput goes on to
    // AbandonPrintOutput, which frees whole again.
    std::free(out->whole);
    out->whole = nullptr;
    return saved != 0 ? CannotWrite(out) : 0;
}

int FinishStreamed(PrintOutput *out)
{
    int status = FinishRowFile(out->rows);
    if (status == ROWS_NO_MEMORY) return Report(EXIT_TOO_LARGE, "not enough memory to write the picture");
    if (status != ROWS_DONE) return CannotWrite(out);
    SettleFlusher(out);
    if (out->flushError) {
        out->replacement.error = out->flushError;
        return CannotWrite(out);
    }
    int committed = CommitReplacement(&out->replacement);
    if (committed == 1) return CannotWrite(out);
    if (committed != 0) return Report(EXIT_CANNOT_WRITE, "cannot write %s", ShownName(out->settings.path).c_str());
    return 0;
}

// A folder named OUT is refused here, before anything is written.
int OpenTemporary(PrintOutput *out)
{
    if (OpenReplacement(out->settings.path, &out->replacement) != 0)
        return Report(EXIT_CANNOT_WRITE, "cannot write %s", ShownName(out->settings.path).c_str());
    out->flusher = StartWorkPool(2);
    return 0;
}

int OpenWhole(PrintOutput *out)
{
    const PrintOutputSettings &s = out->settings;
    unsigned long long bytes = (unsigned long long)s.width * (unsigned long long)s.height * 4ULL;
    out->whole = bytes <= (unsigned long long)SIZE_MAX ? static_cast<unsigned *>(std::malloc((size_t)bytes)) : nullptr;
    if (!out->whole)
        return Report(EXIT_TOO_LARGE, "a %d x %d output (%llu MB) is more than this process can hold", s.width,
                      s.height, bytes >> 20);
    // Rows that are never appended come out black instead of as leftover memory.
    std::memset(out->whole, 0, (size_t)bytes);
    return 0;
}

int OpenStreamed(PrintOutput *out)
{
    const PrintOutputSettings &s = out->settings;
    RowFileSettings rows = {};
    rows.format = s.format;
    rows.width = s.width;
    rows.height = s.height;
    rows.dpi = s.dpi;
    rows.compress = s.compress;
    rows.quality = s.quality;
    rows.subsample = s.subsample;
    rows.restartRows = s.restartRows;
    rows.threads = s.threads < 1 ? 1 : s.threads;
    rows.storeThreads = s.storeThreads;
    ByteSink sink = {out, WriteToFile};
    int status = ROWS_DONE;
    out->rows = StartRowFile(rows, sink, &status);
    const OutputFormat &f = OutputFormatOf(s.format);
    if (status == ROWS_TOO_LARGE && f.maxSide)
        return Report(EXIT_TOO_LARGE, "a %d x %d %s is more than the %d x %d a %s can hold: write .tif or .png",
                      s.width, s.height, f.name, f.maxSide, f.maxSide, f.name);
    if (status == ROWS_TOO_LARGE) {
        char size[120];
        SizeBeyondLimit(f.fileBytes(s.width, s.height), f.maxFileBytes, size, sizeof size);
        return Report(EXIT_TOO_LARGE, "a %d x %d %s would be %s a %s can hold: write .tif or .png", s.width,
                      s.height, f.name, size, f.name);
    }
    if (status == ROWS_NO_MEMORY) return Report(EXIT_TOO_LARGE, "not enough memory to write the picture");
    if (status != ROWS_DONE) return CannotWrite(out);
    return 0;
}

void SayStaleTemporaryRemoved(const wchar_t *name, unsigned long pid, void *)
{
    Report(0, "removed %s, left by process %lu, which no longer runs", ShownName(name).c_str(), pid);
}

} // namespace

PrintOutput *OpenPrintOutput(const PrintOutputSettings &settings, int *code)
{
    // A run killed while writing into OUT's folder left its temporary file:
    // gone now, with a line each.
    RemoveStaleTemporaries(settings.path, SayStaleTemporaryRemoved, nullptr);
    PrintOutput *out = new (std::nothrow) PrintOutput();
    if (!out) {
        *code = Report(EXIT_TOO_LARGE, "not enough memory to write the picture");
        return nullptr;
    }
    out->settings = settings;
    if (out->settings.dpi <= 0) out->settings.dpi = DEFAULT_DPI;
    const int format = settings.format;
    // A BMP too large is refused before anything is made.
    RowFileSettings size = {};
    size.format = format;
    size.width = settings.width;
    size.height = settings.height;
    if (RowFileFits(size) != ROWS_DONE) {
        *code = OpenStreamed(out);
        FreeOutput(out);
        return nullptr;
    }
    if (Streamed(format)) {
        *code = OpenTemporary(out);
        if (*code == 0) *code = OpenStreamed(out);
    } else {
        *code = OpenWhole(out);
    }
    if (*code != 0) {
        AbandonPrintOutput(out);
        return nullptr;
    }
    return out;
}

int WritePrintRows(PrintOutput *out, const unsigned *pixels, int rows, size_t strideWords)
{
    const PrintOutputSettings &s = out->settings;
    // Rows beyond the picture's height are dropped: with 96 of 100 rows done, a batch of 6 is cut
    // to 4.
    if (rows > s.height - out->rowsDone) rows = s.height - out->rowsDone;
    if (rows <= 0) return 0;
    if (out->whole) {
        for (int r = 0; r < rows; r++)
            std::memcpy(out->whole + (size_t)(out->rowsDone + r) * s.width, pixels + (size_t)r * strideWords,
                        (size_t)s.width * 4);
        out->rowsDone += rows;
        return 0;
    }
    int status = WriteRowFileRows(out->rows, pixels, rows, strideWords);
    out->rowsDone += rows;
    if (status == ROWS_DONE) return 0;
    int code = status == ROWS_NO_MEMORY ? Report(EXIT_TOO_LARGE, "not enough memory to write the picture")
                                        : CannotWrite(out);
    AbandonPrintOutput(out);
    return code;
}

int FinishPrintOutput(PrintOutput *out)
{
    int code = out->whole == nullptr ? FinishStreamed(out) : FinishWholePicture(out);
    if (code != 0) {
        AbandonPrintOutput(out);
        return code;
    }
    FreeOutput(out);
    return 0;
}

void AbandonPrintOutput(PrintOutput *out)
{
    if (!out) return;
    // The writer's thread and the flush are done with the file before it
    // is closed and deleted.
    FreeRowFile(out->rows);
    out->rows = nullptr;
    SettleFlusher(out);
    DiscardReplacement(&out->replacement);
    FreeOutput(out);
}
