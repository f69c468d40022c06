// The print's source fed band by band from the streamed readers.
#include "composer/console/sourcefeed.h"

#include <cstdlib>
#include <cstring>

int FeedTableRows(int sourceHeight, int outputHeight)
{
    const long long smallestBand = 3LL * ((long long)sourceHeight / (outputHeight > 0 ? outputHeight : 1) + 2);
    long long rows = smallestBand > (1LL << 20) ? smallestBand : 1LL << 20;
    if (rows > sourceHeight) rows = sourceHeight;
    return rows > 0x7FFFFFFF / 8 ? 0x7FFFFFFF / 8 : (int)rows;
}

int OpenSourceFeed(RowReader *const *readers, int count, size_t budgetBytes, int tableRows, SourceFeed *feed)
{
    std::memset(feed, 0, sizeof *feed);
    feed->count = count;
    for (int i = 0; i < count; ++i) feed->readers[i] = readers[i];
    ReaderSize(readers[0], &feed->frameWidth, &feed->height);
    feed->stripWidth = (long long)count * feed->frameWidth;
    feed->budgetBytes = budgetBytes;
    feed->tableRows = tableRows;
    feed->lastRead = -1;
    feed->wanted = static_cast<int *>(std::malloc(sizeof(int) * (size_t)tableRows));
    feed->held = static_cast<int *>(std::malloc(sizeof(int) * (size_t)tableRows));
    if (feed->wanted && feed->held) return 0;
    std::free(feed->wanted);
    std::free(feed->held);
    std::memset(feed, 0, sizeof *feed);   // the readers stay the caller's
    return 1;
}

void CloseSourceFeed(SourceFeed *feed)
{
    for (int i = 0; i < feed->count; ++i) CloseRowReader(feed->readers[i]);
    std::free(feed->pool);
    std::free(feed->held);
    std::free(feed->wanted);
    std::memset(feed, 0, sizeof *feed);
}

namespace {

// The band's source rows, the band made smaller until they fit the table
// and the budget (or it is 3 rows); their number, -1 when even that does
// not fit the table.
int WantedRows(SourceFeed *feed, const PrintPlan &plan, int first, int *rows)
{
    const size_t rowBytes = 4 * (size_t)feed->stripWidth;
    for (;;) {
        const int count = PrintSourceRowsOfBand(plan, first, *rows, feed->wanted, feed->tableRows);
        const int span = count > 0 ? feed->wanted[count - 1] - feed->wanted[0] + 1 : 0;
        const int fits = count >= 0 && span <= feed->tableRows && (size_t)count * rowBytes <= feed->budgetBytes;
        if (fits || *rows <= 3) return count >= 0 && span <= feed->tableRows ? count : -1;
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
    if (count < 0 || GrowPool(feed, count)) {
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
    plan->firstRow = count > 0 ? feed->wanted[0] : 0;
    for (int i = 0; i < count; ++i) plan->rows[feed->wanted[i] - plan->firstRow] = PoolRow(*feed, i);
    return 0;
}
