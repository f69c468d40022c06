// The print's bands: read, composed and handed on, overlapped.
#include "composer/console/printbands.h"

#include "composer/console/workpool.h"

namespace {

// A band being read on the reader's thread.
struct FeedJob {
    SourceFeed *feed;
    const PrintPlan *plan;
    // rows goes in as the count asked for and is read back after FeedBand, which gets its address.
    int first, rows;
    int failed;
    ReaderOutcome outcome;
};

// The reader's share (share 0, the caller's, has none).
void FeedOnReader(void *context, int share, int)
{
    FeedJob *job = static_cast<FeedJob *>(context);
    if (share == 1) job->failed = FeedBand(job->feed, *job->plan, job->first, &job->rows, &job->outcome);
}

// Begins reading the band at first (on the reader, or at once without one).
void BeginFeed(WorkPool *reader, FeedJob *job, int first, int rows)
{
    job->first = first;
    job->rows = rows;
    job->failed = 0;
    if (reader)
        BeginPoolJob(reader, 2, FeedOnReader, job);
    else
        FeedOnReader(job, 1, 2);
}

// With height 100 and bands of 30, first 90 gives 10 and first 100 gives 0.
int RowsFrom(int first, int height, int bandRows) { return height - first < bandRows ? height - first : bandRows; }

} // namespace

int ComposePrintBands(const PrintPlan &plan, SourceFeed *feed, int bandRows, unsigned *band, PrintRowsTaker take,
                      void *context, ReaderOutcome *failure)
{
    const int height = plan.settings.height;
    WorkPool *reader = feed ? StartWorkPool(2) : nullptr;
    FeedJob job = {feed, &plan, 0, 0, 0, {}};
    // A shallow copy, so that rows can change per band while plan stays const; the tables and the
    // pool still belong to plan and are not freed here.
    PrintPlan composing = plan;
    int result = 0, first = 0, rows = RowsFrom(0, height, bandRows);
    if (feed) {
        // Nothing can be composed before the first band is in, so it is read on this thread.
        BeginFeed(nullptr, &job, 0, rows);
        rows = job.rows;
    }
    while (result == 0 && !job.failed && first < height) {
        // Taken before the next read begins, because from then on the reader's thread is working
        // on the feed.
        if (feed) composing.rows = FedRows(*feed);
        const int next = first + rows;
        int nextRows = RowsFrom(next, height, bandRows);
        const int reading = feed && next < height;
        if (reading) BeginFeed(reader, &job, next, nextRows);
        ComposePrintRows(composing, first, rows, band, (size_t)plan.settings.width);
        result = take(context, band, first, rows);
        if (reading) {
            // Waited for even when take failed: the reader still uses job, which lives on this
            // stack. Only after this may job.rows and job.failed be read.
            FinishPoolJob(reader);
            nextRows = job.rows;
        }
        first = next;
        rows = nextRows;
    }
    StopWorkPool(reader);
    // A failed read ends the loop only after the band before it was composed and taken; if that
    // take failed too, its result is the one returned and failure stays unset.
    if (result == 0 && job.failed) {
        *failure = job.outcome;
        return PRINT_FEED_FAILED;
    }
    return result;
}
