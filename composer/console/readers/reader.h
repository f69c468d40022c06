// The console composer's own readers of BMP, TIFF and PNG: a picture file
// handed over a row at a time as the 32-bit words the image codec draws
// into a zeroed strip (0xFFRRGGBB; alpha in the top byte and the colour
// multiplied by it; 16-bit samples cut to their high byte), so that a source of any height needs memory for a row
// or a strip of rows, never the whole picture.  Files these readers do not
// take (other formats, and variants such as run-length BMP or JPEG in TIFF)
// go to the codec as before.  Platform-free: the file comes as a FILE *.
#ifndef ZUL_CONSOLE_READER_H
#define ZUL_CONSOLE_READER_H

#include <cstddef>
#include <cstdio>

struct RowReader;

enum ReaderVerdict {
    READER_OK = 0,
    READER_NOT_OURS,      // another format, or a variant left to the codec
    READER_TRUNCATED,     // the file ends before the data it declares
    READER_UNSUPPORTED,   // a compression or layout none of our readers take
    READER_TOO_LARGE,     // sizes that do not fit (a row beyond the limit)
    READER_MALFORMED,     // a header or data that contradicts itself
};

// Why a file was refused: the verdict and one line naming the reason
// ("LZW data ends before row 17", "compression 7 is not read here").
struct ReaderOutcome {
    int verdict;
    char reason[160];
};

// Fills in the outcome; returns the verdict.
int Refuse(ReaderOutcome *outcome, int verdict, const char *format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Opens the picture in file (fileBytes long, read from its start; the
// caller keeps it open until CloseRowReader).  maxRowBytes bounds every
// allocation a row, strip or tile needs (the whole picture for interlaced
// PNG): a file that needs more is refused as too large.  nullptr with the
// outcome filled in when it is refused or not ours.
RowReader *OpenRowReader(FILE *file, long long fileBytes, size_t maxRowBytes, ReaderOutcome *outcome);
void ReaderSize(const RowReader *reader, int *width, int *height);
// The format's name ("BMP", "TIFF", "PNG").
const char *ReaderFormatName(const RowReader *reader);
// Row y into out (width words).  Rows are asked in increasing order; rows
// passed over are decoded and dropped.  0, or 1 with the outcome filled in
// (the reader is then spent).
int ReadPictureRow(RowReader *reader, int y, unsigned *out, ReaderOutcome *outcome);
void CloseRowReader(RowReader *reader);

#endif
