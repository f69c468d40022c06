// A print's source read band by band through the streamed readers: the
// pictures' rows side by side (one strip row from every file), only the
// rows the band being composed reads, each decoded once; the rows two bands
// share are kept.  Bands are held on two sides in turn, so that the next
// band can be read while the one before is composed from the other side.
// Platform-free.
#ifndef ZUL_CONSOLE_SOURCEFEED_H
#define ZUL_CONSOLE_SOURCEFEED_H

#include "composer/console/print.h"
#include "composer/console/readers/reader.h"

enum { MAX_FEED_PICTURES = 64 };

// The rows of one band: source row y at rows[y] for each row it reads.
struct FeedSide {
    unsigned *pool;                         // the held rows, in increasing order
    int *held;                              // their source rows
    int heldCount, poolRows;
    const unsigned **rows;                  // sourceHeight entries
};

struct SourceFeed {
    RowReader *readers[MAX_FEED_PICTURES];  // one per picture file, side by side in this order
    int count;
    int frameWidth, height;                 // of every picture
    long long stripWidth;                   // words of a strip row
    size_t budgetBytes;                     // the held rows a band aims at (on each side: half the feed's)
    FeedSide sides[2];
    int side;                               // the side of the band fed last
    int *wanted;                            // a band's rows
    unsigned char *needed;                  // per source row: 1 when the band reads it
    long long lastRead;
    int failedPicture;                      // the file a band could not be read from
};

// The feed over readers (count of them, each frameWidth x height, already
// open; once the feed is open it closes them), holding about budgetBytes
// of rows on its two sides together.  0, or 1 when memory is short.
int OpenSourceFeed(RowReader *const *readers, int count, size_t budgetBytes, SourceFeed *feed);
void CloseSourceFeed(SourceFeed *feed);

// Reads the rows that output rows first .. first + *rows - 1 of the plan
// (PrepareBandedPrint) read onto the side the band before did not use,
// those the two bands share copied from it; *rows comes in as the band
// wanted and may be made smaller (a multiple of 3) so that the rows held
// stay within the budget.  Bands are fed in increasing order; the side of
// the band before is only read meanwhile, so that band may be composed at
// the same time.  0, with FedRows the band's rows table, or 1 with the
// outcome (a file that fails, memory).
int FeedBand(SourceFeed *feed, const PrintPlan &plan, int first, int *rows, ReaderOutcome *outcome);
// The rows table of the band fed last (the plan's rows for composing it).
const unsigned **FedRows(const SourceFeed &feed);

#endif
