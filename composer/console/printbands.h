// The print composed band by band and handed on: each band's source rows
// read (from a feed) on a thread of their own while the band before is
// composed, and each band composed over the plan's threads and handed to
// the output, which writes it on its own thread while the next is read and
// composed.  The bands and their rows are the same as one after the other;
// only the times overlap.  Platform-free.
#ifndef ZUL_CONSOLE_PRINTBANDS_H
#define ZUL_CONSOLE_PRINTBANDS_H

#include "composer/console/print.h"
#include "composer/console/sourcefeed.h"

// Takes rows first .. first + count - 1 of the print (count x Width words,
// Width apart); 0 to go on, anything else stops the print with that value.
typedef int (*PrintRowsTaker)(void *context, const unsigned *rows, int first, int count);

enum { PRINT_FEED_FAILED = -1 };

// Composes the plan's print in bands of at most bandRows rows (a multiple
// of 3) into band (bandRows x Width words) and hands each to take.  feed:
// the source read band by band; nullptr when the plan holds the whole
// source.  0 done; PRINT_FEED_FAILED when a band could not be read
// (*failure says why, feed->failedPicture which file); otherwise what take
// returned.
int ComposePrintBands(const PrintPlan &plan, SourceFeed *feed, int bandRows, unsigned *band, PrintRowsTaker take,
                      void *context, ReaderOutcome *failure);

#endif
