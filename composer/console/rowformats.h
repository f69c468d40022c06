// Inside the row writers: the state one file carries, and what each format
// (bmpwriter.cpp, tiffwriter.cpp, pngwriter.cpp) does with a full band of
// rows.  rowwriter.cpp gathers the rows into bands and calls these.
#ifndef ZUL_CONSOLE_ROWFORMATS_H
#define ZUL_CONSOLE_ROWFORMATS_H

#include <cstddef>

#include "composer/console/rowwriter.h"
#include "composer/console/workpool.h"

// Bytes a strip or deflate piece aims at: large enough to deflate well, small
// enough that a band of one per thread stays a few tens of MiB.
const size_t PIECE_TARGET_BYTES = 1u << 20;

// Rows of a strip or deflate piece for rows of rowBytes: the same for every
// thread count, so the file is too.
int RowsPerPiece(size_t rowBytes, int height);

// A piece's deflated bytes, with room before and after for the format's own.
struct DeflatedPiece {
    unsigned char *bytes;
    size_t size;      // deflated bytes, from bytes + DEFLATED_LEAD
    size_t capacity;  // bytes allocated
    int failed;
    unsigned long check;  // PNG: Adler-32 of the piece's filtered rows
    size_t inputBytes;    // PNG: their number
};
enum { DEFLATED_LEAD = 16, DEFLATED_TAIL = 16 };

// A full band on its way to the file: its rows (the row above it just
// before them), how many, and the picture row of the first.
struct Band {
    unsigned char *rows;
    int filled;
    int top;
};

struct RowFile {
    RowFileSettings settings;
    ByteSink sink;
    int status;                // ROWS_DONE until something fails
    size_t rowBytes;           // one row as the format stores it
    int pieceRows;             // rows of a TIFF strip or PNG deflate piece
    int bandRows;              // rows gathered before they go out: whole pieces
    // Two bands, each one row (the row above the band) and then its rows:
    // one fills while the other is written on a thread of its own.
    unsigned char *bandMemory[2];
    int filling;               // which of them fills
    unsigned char *band;       // bandMemory[filling] + rowBytes
    int bandFilled;            // rows in it
    int bandTop;               // picture row of its first row
    Band writing;              // the band on its way
    WorkPool *writer;          // its one worker writes it; waited for before the next
    int writerRunning;
    WorkPool *deflaters;       // the threads that deflate a band's pieces (made at the first band)
    int deflatersTried;
    int settled;               // status as of the last band written
    unsigned long long next;   // offset of the next byte written in order
    // TIFF
    int bigTiff;
    int strips;
    unsigned long long *stripOffsets, *stripBytes;
    // PNG
    unsigned long adler;       // Adler-32 of the filtered rows so far
    // JPEG
    struct JpegState *jpeg;
    // Deflated pieces of one band (TIFF deflate, PNG).
    DeflatedPiece *pieces;
    int pieceSlots;
};

// Writes through the sink; on failure sets file->status.  Returns it.
int WriteAt(RowFile *file, unsigned long long offset, const void *bytes, size_t size);
// Writes at file->next and moves it on.
int Append(RowFile *file, const void *bytes, size_t size);

// The band's pieces (strips) on up to settings.threads threads: work(file,
// band, i, first row of piece i in the band, its rows) for each.  Returns
// how many pieces.
typedef void (*PieceWork)(RowFile *file, const Band &band, int index, int firstRow, int rows);
int RunBandPieces(RowFile *file, const Band &band, PieceWork work);

// Deflates size bytes into piece (its bytes from DEFLATED_LEAD on), at
// level.  zlibStream: with the zlib header and Adler-32 (a whole stream);
// else raw deflate ending on a byte boundary (Z_SYNC_FLUSH), or with the
// final block when last.  0 done, 1 no memory.
int DeflatePiece(const unsigned char *in, size_t size, int level, int zlibStream, int last, DeflatedPiece *piece);

// Makes room for count pieces of up to inputBytes each.  0, or 1 no memory.
int ReservePieces(RowFile *file, int count, size_t inputBytes);

void PutLittle16(unsigned char *at, unsigned value);
void PutLittle32(unsigned char *at, unsigned value);
void PutLittle64(unsigned char *at, unsigned long long value);
void PutBig32(unsigned char *at, unsigned value);

// Each format: its header at start, a full band, and the end.  They return
// file->status.  The band is written on the writer thread, while the next
// fills: it may use only the band and what no other call touches meanwhile.
int StartBmp(RowFile *file);
int WriteBmpBand(RowFile *file, const Band &band);

int StartTiff(RowFile *file);
int WriteTiffBand(RowFile *file, const Band &band);
int FinishTiff(RowFile *file);

int StartJpeg(RowFile *file);
int WriteJpegBand(RowFile *file, const Band &band);
int FinishJpeg(RowFile *file);
void FreeJpeg(RowFile *file);
// Rows of a JPEG block row (bands hold whole ones): 16 with 4:2:0, else 8.
int JpegBlockRows(const RowFileSettings &settings);

int StartPng(RowFile *file);
int WritePngBand(RowFile *file, const Band &band);
int FinishPng(RowFile *file);

#endif
