// Where zulcompose's picture goes: OUT, written under a temporary name beside
// it and renamed over it only once complete.  BMP, TIFF, JPEG (and PNG,
// through zlib) are streamed: rows are written as they are composed, so a
// print of any size needs memory for a band of rows only.  GIF goes through
// the image codec with the whole picture, held until the end.  Every failure
// leaves OUT as it was and no temporary file behind.
#ifndef ZUL_CONSOLE_OUTPUT_H
#define ZUL_CONSOLE_OUTPUT_H

#include <cstddef>

struct WorkPool;

struct PrintOutputSettings {
    const wchar_t *path;   // OUT
    int format;            // ZUL_FORMAT_* from OUT's extension
    int width, height;     // pixels
    double dpi;            // resolution to record; 0: 96, as the codec recorded
    int quality;           // JPEG quality 0..100
    int subsample;         // JPEG: 1 for 4:2:0
    int restartRows;       // JPEG: restart interval in rows of blocks, 0 none
    int compress;          // 1: TIFF rows deflated (PNG is always deflated)
    int threads;           // threads the deflate may use; 1 or more
    WorkPool *storeThreads;   // threads idle while rows are handed over, to store them
                              // (the composition's); nullptr: none.  Kept until the output is finished.
};

struct PrintOutput;

// Opens OUT for the picture.  nullptr after a one-line message on standard
// error; *code is then the exit code (3 cannot write, 4 too large).
PrintOutput *OpenPrintOutput(const PrintOutputSettings &settings, int *code);

// Appends rows top first: rows x width words 0x00RRGGBB, strideWords apart.
// 0, or the exit code after its message (the output is then abandoned and
// freed: call nothing more on it).
int WritePrintRows(PrintOutput *out, const unsigned *pixels, int rows, size_t strideWords);

// Writes what remains, renames the temporary file over OUT and frees the
// output.  0, or the exit code after its message, OUT untouched.
int FinishPrintOutput(PrintOutput *out);

// Deletes the temporary file and frees the output, OUT untouched.
void AbandonPrintOutput(PrintOutput *out);

#endif
