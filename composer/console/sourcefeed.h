// A print's source read band by band through the streamed readers: the
// pictures' rows side by side (one strip row from every file), only the
// rows the band being composed reads, each decoded once; the rows two bands
// share are kept.  Platform-free.
#ifndef ZUL_CONSOLE_SOURCEFEED_H
#define ZUL_CONSOLE_SOURCEFEED_H

#include "composer/console/print.h"
#include "composer/console/readers/reader.h"

enum { MAX_FEED_PICTURES = 64 };

struct SourceFeed {
    RowReader *readers[MAX_FEED_PICTURES];  // one per picture file, side by side in this order
    int count;
    int frameWidth, height;                 // of every picture
    long long stripWidth;                   // words of a strip row
    size_t budgetBytes;                     // the held rows a band aims at
    unsigned *pool;                         // the held rows, in increasing order
    int *held;                              // their source rows
    int heldCount, poolRows;
    int *wanted;                            // a band's rows
    unsigned char *needed;                  // per source row: 1 when the band reads it
    long long lastRead;
    int failedPicture;                      // the file a band could not be read from
};

// The feed over readers (count of them, each frameWidth x height, already
// open; once the feed is open it closes them).  0, or 1 when memory is short.
int OpenSourceFeed(RowReader *const *readers, int count, size_t budgetBytes, SourceFeed *feed);
void CloseSourceFeed(SourceFeed *feed);

// Makes the rows table of the plan (PrepareBandedPrint) point at the rows
// that output rows first .. first + *rows - 1 read, reading those not held
// yet; *rows comes in as the band wanted and may be made smaller (a
// multiple of 3) so that the rows held stay within the budget.  Bands are fed in
// increasing order.  0, or 1 with the outcome (a file that fails, memory).
int FeedBand(SourceFeed *feed, PrintPlan *plan, int first, int *rows, ReaderOutcome *outcome);

#endif
