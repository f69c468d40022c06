// The print's source fed band by band from the streamed readers.
#include "composer/console/sourcefeed.h"

#include <cstdlib>
#include <cstring>

int OpenSourceFeed(RowReader *const *readers, int count, size_t budgetBytes, SourceFeed *feed)
{
    std::memset(feed, 0, sizeof *feed);
    feed->count = count;
    for (int i = 0; i < count; ++i) feed->readers[i] = readers[i];
    ReaderSize(readers[0], &feed->frameWidth, &feed->height);
    feed->stripWidth = (long long)count * feed->frameWidth;
    feed->budgetBytes = budgetBytes;
    feed->lastRead = -1;
    feed->wanted = static_cast<int *>(std::malloc(sizeof(int) * (size_t)feed->height));
    feed->held = static_cast<int *>(std::malloc(sizeof(int) * (size_t)feed->height));
    feed->needed = static_cast<unsigned char *>(std::malloc((size_t)feed->height));
    if (feed->wanted && feed->held && feed->needed) return 0;
    std::free(feed->wanted);
    std::free(feed->held);
    std::free(feed->needed);
    std::memset(feed, 0, sizeof *feed);   // the readers stay the caller's
    return 1;
}

void CloseSourceFeed(SourceFeed *feed)
{
    for (int i = 0; i < feed->count; ++i) CloseRowReader(feed->readers[i]);
    std::free(feed->pool);
    std::free(feed->held);
    std::free(feed->wanted);
    std::free(feed->needed);
    std::memset(feed, 0, sizeof *feed);
}

namespace {

// The band's source rows in increasing order, the band made smaller until
// they fit the budget (or it is 3 rows); their number.
int WantedRows(SourceFeed *feed, const PrintPlan &plan, int first, int *rows)
{
    const size_t rowBytes = 4 * (size_t)feed->stripWidth;
    for (;;) {
        MarkPrintSourceRows(plan, first, *rows, feed->needed);
        int count = 0;
        for (int sy = 0; sy < feed->height; ++sy)
            if (feed->needed[sy]) feed->wanted[count++] = sy;
        if ((size_t)count * rowBytes <= feed->budgetBytes || *rows <= 3) return count;
        const int smaller = *rows / 2 - *rows / 2 % 3;
        *rows = smaller < 3 ? 3 : smaller;
    }
}

// Room in the pool for `rows` rows; 0, or 1 when memory is short.
int GrowPool(SourceFeed *feed, int rows)
{
    if (rows <= feed->poolRows) return 0;
    unsigned *grown = static_cast<unsigned *>(std::realloc(feed->pool, 4 * (size_t)feed->stripWidth * (size_t)rows));
    if (!grown) return 1;
    feed->pool = grown;
    feed->poolRows = rows;
    return 0;
}

unsigned *PoolRow(const SourceFeed &feed, int i) { return feed.pool + (size_t)i * (size_t)feed.stripWidth; }

// Source row sy of every picture into the strip row at out.
int ReadStripRow(SourceFeed *feed, int sy, unsigned *out, ReaderOutcome *outcome)
{
    for (int i = 0; i < feed->count; ++i) {
        if (ReadPictureRow(feed->readers[i], sy, out + (size_t)i * (size_t)feed->frameWidth, outcome) != 0) {
            feed->failedPicture = i;
            return 1;
        }
    }
    return 0;
}

} // namespace

int FeedBand(SourceFeed *feed, PrintPlan *plan, int first, int *rows, ReaderOutcome *outcome)
{
    const int count = WantedRows(feed, *plan, first, rows);
    if (GrowPool(feed, count)) {
        Refuse(outcome, READER_TOO_LARGE, "not enough memory for the source rows of %d output rows", *rows);
        return 1;
    }
    // Rows this band shares with the one before: the last ones held, moved
    // to the front (towards lower addresses, in order, so none is overwritten
    // before it has moved).
    int kept = 0;
    while (kept < count && feed->wanted[kept] <= feed->lastRead) ++kept;
    for (int i = 0; i < kept; ++i) {
        const int from = feed->heldCount - kept + i;
        if (from < 0 || feed->held[from] != feed->wanted[i]) {
            Refuse(outcome, READER_MALFORMED, "source row %d is wanted again after it was dropped", feed->wanted[i]);
            return 1;
        }
        if (from != i) std::memmove(PoolRow(*feed, i), PoolRow(*feed, from), 4 * (size_t)feed->stripWidth);
    }
    for (int i = kept; i < count; ++i) {
        if (ReadStripRow(feed, feed->wanted[i], PoolRow(*feed, i), outcome) != 0) return 1;
        feed->lastRead = feed->wanted[i];
    }
    std::memcpy(feed->held, feed->wanted, sizeof(int) * (size_t)count);
    feed->heldCount = count;
    for (int i = 0; i < count; ++i) plan->rows[feed->wanted[i]] = PoolRow(*feed, i);
    return 0;
}
