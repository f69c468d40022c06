// The readers' entry: which format a file is, and the helpers they share.
#include "composer/console/readers/readerformats.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// Picks a reader by a file's first bytes and then passes calls through that format's table of
// functions. OpenRowReader fills the RowReader that the format's open, readRow and close share,
// and CloseRowReader ends it. The formats read through ReadFileAt, which tracks the file position,
// and report failures through Refuse. Rows can be asked for only after an open that returned a
// reader.
const ReaderFormat *const kFormats[] = {&BmpReaderFormat, &PngReaderFormat, &TiffReaderFormat};

int SeekFile(FILE *file, long long offset)
{
#ifdef _WIN32
    return _fseeki64(file, offset, SEEK_SET);
#else
    return fseeko(file, (off_t)offset, SEEK_SET);
#endif
}

} // namespace

// Returns the verdict it was given, so a caller can refuse and return in one expression. A reason
// longer than the buffer is cut by vsnprintf and still ends in a zero.
int Refuse(ReaderOutcome *outcome, int verdict, const char *format, ...)
{
    outcome->verdict = verdict;
    va_list args;
    va_start(args, format);
    std::vsnprintf(outcome->reason, sizeof outcome->reason, format, args);
    va_end(args);
    return verdict;
}

int ReadFileAt(RowReader *reader, long long offset, void *into, size_t bytes)
{
    if (offset < 0 || offset > reader->fileBytes || (long long)bytes > reader->fileBytes - offset) return 0;
    if (bytes == 0) return 1;
    // Consecutive reads skip the seek. After a failed seek or a short read the position becomes
    // -1, which equals no accepted offset, so the next read seeks again.
    if (reader->position != offset && SeekFile(reader->file, offset) != 0) {
        reader->position = -1;
        return 0;
    }
    const size_t got = std::fread(into, 1, bytes, reader->file);
    reader->position = got == bytes ? offset + (long long)bytes : -1;
    return got == bytes;
}

void *AllocateRows(RowReader *reader, unsigned long long bytes, ReaderOutcome *outcome)
{
    // Zero bytes still allocate one, so a null pointer here can only mean a refusal or short
    // memory.
    void *p = bytes <= reader->maxRowBytes ? std::malloc(bytes ? (size_t)bytes : 1) : nullptr;
    if (!p)
        Refuse(outcome, READER_TOO_LARGE, "%d x %d pixels need %llu MB at a time, more than the %llu MB allowed",
               reader->width, reader->height, (bytes + (1 << 20) - 1) >> 20,
               (unsigned long long)reader->maxRowBytes >> 20);
    return p;
}

uint32_t WordOverBlack(unsigned r, unsigned g, unsigned b, unsigned a)
{
    if (a == 255) return OpaqueWord(r, g, b);
    // Adding 127 rounds to nearest: 201 at alpha 128 gives (25728 + 127) / 255 = 101, where plain
    // division gives 100.
    return (uint32_t)a << 24 | (r * a + 127) / 255 << 16 | (g * a + 127) / 255 << 8 | (b * a + 127) / 255;
}

uint32_t AssociatedWord(unsigned r, unsigned g, unsigned b, unsigned a)
{
    return (uint32_t)a << 24 | (uint32_t)r << 16 | (uint32_t)g << 8 | (uint32_t)b;
}

RowReader *OpenRowReader(FILE *file, long long fileBytes, size_t maxRowBytes, ReaderOutcome *outcome)
{
    // Set first, so that the return for an unclaimed file already carries its outcome; success
    // clears it at the end.
    Refuse(outcome, READER_NOT_OURS, "not a format read here");
    unsigned char head[16] = {};
    const size_t got = file && fileBytes > 0 && SeekFile(file, 0) == 0 ? std::fread(head, 1, sizeof head, file) : 0;
    const ReaderFormat *format = nullptr;
    for (const ReaderFormat *f : kFormats)
        if (f->claims(head, got)) format = f;
    if (!format) return nullptr;
    RowReader *reader = new (std::nothrow) RowReader();
    if (!reader) {
        Refuse(outcome, READER_TOO_LARGE, "no memory to open it");
        return nullptr;
    }
    reader->format = format;
    reader->file = file;
    reader->fileBytes = fileBytes;
    reader->maxRowBytes = maxRowBytes;
    // Reading the signature moved the file, so the first ReadFileAt has to seek.
    reader->position = -1;
    int verdict = format->open(reader, outcome);
    if (verdict == READER_OK && (reader->width < 1 || reader->height < 1))
        verdict = Refuse(outcome, READER_MALFORMED, "its size is %d x %d", reader->width, reader->height);
    if (verdict == READER_OK && (unsigned long long)reader->width * 4 > maxRowBytes)
        verdict = Refuse(outcome, READER_TOO_LARGE, "its rows of %d pixels are wider than the %llu MB allowed",
                         reader->width, (unsigned long long)maxRowBytes >> 20);
    if (verdict != READER_OK) {
        // This runs the format's close even after its open failed, so each close must accept a
        // half-built state.
        CloseRowReader(reader);
        return nullptr;
    }
    outcome->verdict = READER_OK;
    outcome->reason[0] = 0;
    return reader;
}

void ReaderSize(const RowReader *reader, int *width, int *height)
{
    *width = reader->width;
    *height = reader->height;
}

const char *ReaderFormatName(const RowReader *reader) { return reader->format->name; }

int ReadPictureRow(RowReader *reader, int y, unsigned *out, ReaderOutcome *outcome)
{
    // A row number out of range is refused without spending the reader, unlike a failed decode.
    if (reader->spent || y < 0 || y >= reader->height) {
        Refuse(outcome, READER_MALFORMED, "row %d cannot be read", y);
        return 1;
    }
    if (reader->format->readRow(reader, y, out, outcome) != 0) {
        reader->spent = 1;
        return 1;
    }
    return 0;
}

void CloseRowReader(RowReader *reader)
{
    if (!reader) return;
    if (reader->format) reader->format->close(reader);
    delete reader;
}
