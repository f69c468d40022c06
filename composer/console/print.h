// The console composer's composition: straight from the source (the
// pictures side by side, 32-bit words) into rows of the output, without a
// work image, band by band so that a print of any size needs memory for a
// band only, with the row groups of a band spread over threads.  The output
// is the same for any band size and any number of threads; in the default
// mode it equals the windowed composer's (resample into the work image, then
// compose).  Platform-free.
#ifndef ZUL_CONSOLE_PRINT_H
#define ZUL_CONSOLE_PRINT_H

#include <cstddef>

#include "composer/compose.h"

struct WorkPool;

// A composition made ready: its settings, the source and the tables every
// row reads (views, source columns), and its threads.  Read-only while rows
// are composed.
struct PrintPlan {
    ComposeSettings settings;
    const unsigned **rows;  // source row y at rows[y]: set for the rows a band reads before it is composed
    int sourceWidth, sourceHeight;
    int subImageWidth;
    int groups;             // default mode: Height / 3 row groups
    int planes;             // views that show a picture (min(pic_num, view_num)); planes stands for black
    int *views;             // default mode 3 x Width, print mode Width entries, and the largest
                            // row shift (RowViewShift) after them
    int *sourceColumns;     // default mode: source column of each work column of views 0 .. planes
                            // (black: sourceWidth, the pixel after the row copied); print mode: of
                            // each pixel column
    long long columnCount;  // its entries (0: none, worked out per sample)
    int *blackColumns;      // print mode: the pixel columns of black views
    int blackCount;
    int *pictureColumns;    // print mode: the column within its picture of each pixel column
    size_t sampleWords;     // default mode: words of a row group's samples
    int threads;
    WorkPool *pool;         // the threads besides the caller's (none for one thread)
    unsigned **buffers;     // default mode, per thread: a row group's samples, then a source row and a black pixel
};

// Makes the plan; 0 done, 1 bad settings or no memory.  threads >= 1.
int PreparePrint(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s, int threads,
                 PrintPlan *plan);
void FreePrintPlan(PrintPlan *plan);

// A plan whose source rows the caller hands over band by band: before
// ComposePrintRows(first, rows) it sets plan.rows[y] for every y that
// MarkPrintSourceRows(first, rows) marks (needed: sourceHeight bytes, 1 for
// a row the band reads, 0 for the others).  0 done, 1 bad settings or no
// memory.
int PrepareBandedPrint(int sourceWidth, int sourceHeight, const ComposeSettings &s, int threads, PrintPlan *plan);
void MarkPrintSourceRows(const PrintPlan &plan, int first, int rows, unsigned char *needed);

// Rows first .. first + rows - 1 of the output into out (rows x Width words
// 0x00RRGGBB, strideWords apart, whatever the source words' fourth byte
// holds), on the plan's threads.  In the default mode first and
// rows are multiples of 3 (rows may end at the output's last row instead);
// rows past the last whole row group are black (the windowed composer never
// writes them).
void ComposePrintRows(const PrintPlan &plan, int first, int rows, unsigned *out, size_t strideWords);

// Rows per band for a print Width wide: a multiple of 3, about 16 MB of
// output, at least 3 per thread.
int PrintBandRows(int width, int threads);

// The whole output into out (Width x Height words) on one thread: 0 done,
// 1 bad settings or no memory (out untouched then).
int ComposeStreamed(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s,
                    unsigned *out);

#endif
