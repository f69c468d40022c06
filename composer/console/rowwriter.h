// Picture files written row by row as the rows come: BMP (24-bit, bottom-up),
// TIFF (RGB strips, raw or deflated; BigTIFF past 4 GiB), PNG (8-bit RGB,
// deflated through zlib in pieces spread over threads and joined into one
// stream) and JPEG (baseline, 4:4:4 or 4:2:0).  Only a band of rows is held at a time.  Bytes go through a sink
// that places them at an offset, so BMP rows land bottom-up where they belong
// and TIFF's header is patched once its directory is written.  Platform-free.
#ifndef ZUL_CONSOLE_ROWWRITER_H
#define ZUL_CONSOLE_ROWWRITER_H

#include <cstddef>

struct WorkPool;

// Where the bytes go.  write returns 0 when all size bytes are at offset.
struct ByteSink {
    void *context;
    int (*write)(void *context, unsigned long long offset, const void *bytes, size_t size);
};

// Results of the calls below.
enum { ROWS_DONE = 0, ROWS_CANNOT_WRITE = 1, ROWS_TOO_LARGE = 2, ROWS_NO_MEMORY = 3 };

struct RowFileSettings {
    int format;        // ZUL_FORMAT_* of a streamed format (formats.h)
    int width, height; // pixels, 1 or more
    double dpi;        // resolution recorded in the file, above 0
    int compress;      // TIFF: 1 deflates each strip
    int threads;       // threads the deflate may use, 1 or more
    int bigTiff;       // TIFF: 1 takes the BigTIFF layout whatever the size
    int quality;       // JPEG: 0 to 100 (the standard tables at 50)
    int subsample;     // JPEG: 1 for 4:2:0, 0 for 4:4:4
    int restartRows;   // JPEG: a restart marker every this many block rows (0 none)
    WorkPool *storeThreads;   // threads that store many rows at once, idle whenever rows are
                              // handed over (the caller's own); nullptr: the caller alone
};

// Largest file a BMP header can describe.
const unsigned long long BMP_MAX_FILE_BYTES = 0xFFFFFFFFULL;

// Bytes of the BMP file for width x height (header included).
unsigned long long BmpFileBytes(int width, int height);

// Whether TIFF needs the BigTIFF layout: 1 when the largest file the picture
// can make (deflate's worst case when compressed) passes 4 GiB.
int TiffNeedsBigLayout(int width, int height, int compress);

// ROWS_DONE when the format can hold the picture, ROWS_TOO_LARGE when it
// cannot (a BMP past 4 GiB, a JPEG past 65535 pixels either way).
int RowFileFits(const RowFileSettings &settings);

struct RowFile;

// Starts the file: its header goes to the sink.  nullptr with *status set
// (ROWS_TOO_LARGE, ROWS_NO_MEMORY or ROWS_CANNOT_WRITE) when it cannot.
RowFile *StartRowFile(const RowFileSettings &settings, ByteSink sink, int *status);

// Appends rows top first: rows x width words 0x00RRGGBB, strideWords apart.
// Rows past the picture's height are ignored.  ROWS_DONE or the failure;
// after a failure every later call fails the same way.
int WriteRowFileRows(RowFile *file, const unsigned *pixels, int rows, size_t strideWords);

// Writes what remains (rows never written are black) and the trailer.
// ROWS_DONE or the failure.  The file must still be freed.
int FinishRowFile(RowFile *file);

void FreeRowFile(RowFile *file);

// Pixels per metre for dots per inch, rounded (BMP and PNG record these).
unsigned PixelsPerMetre(double dpi);

#endif
