// The console composer's sources read band by band by its own readers
// (readers/reader.h) instead of the codec: the files opened, the readers
// and the feed over them.
#ifndef ZUL_CONSOLE_STREAMED_H
#define ZUL_CONSOLE_STREAMED_H

#include <cstdio>

#include "composer/console/cmdline.h"
#include "composer/console/sourcefeed.h"

// What one band of held source rows aims at (it may pass it only for a
// band of 3 rows).
const size_t kFeedBudgetBytes = 24u << 20;

struct StreamedSource {
    FILE *files[MAX_FEED_PICTURES];
    RowReader *readers[MAX_FEED_PICTURES];  // until the feed takes them
    int count;
    SourceFeed feed;
    int width, height;   // the strip: the pictures side by side
    int declinedIndex;   // the picture a reader of ours left to the codec, -1 none
};

enum { STREAMED_TO_CODEC = -1 };

// Opens the job's pictures through the readers: 0 when every one is ours;
// STREAMED_TO_CODEC when one is left to the codec (*declined then says why
// a reader of ours did not take it, or verdict READER_NOT_OURS); otherwise
// the exit code after the message.
int OpenStreamedSource(const ComposeJob &job, StreamedSource *source, ReaderOutcome *declined);
// The feed over the readers; 0, or 1 when memory is short.
int StartSourceFeed(StreamedSource *source);
void CloseStreamedSource(StreamedSource *source);

// The message for a source a reader refused; returns the exit code.
int ReportReaderRefusal(const wchar_t *path, const ReaderOutcome &outcome);

#endif
