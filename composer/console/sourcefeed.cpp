// The print's source fed band by band from the streamed readers.
#include "composer/console/sourcefeed.h"

#include <cstdlib>
#include <cstring>

namespace {

void FreeSide(FeedSide *side)
{
    std::free(side->pool);
    std::free(side->held);
    std::free(side->rows);
    std::memset(side, 0, sizeof *side);
}

void FreeFeedTables(SourceFeed *feed)
{
    for (FeedSide &side : feed->sides) FreeSide(&side);
    std::free(feed->wanted);
    std::free(feed->needed);
}

} // namespace

int OpenSourceFeed(RowReader *const *readers, int count, size_t budgetBytes, SourceFeed *feed)
{
    std::memset(feed, 0, sizeof *feed);
    feed->count = count;
    for (int i = 0; i < count; ++i) feed->readers[i] = readers[i];
    ReaderSize(readers[0], &feed->frameWidth, &feed->height);
    feed->stripWidth = (long long)count * feed->frameWidth;
    feed->budgetBytes = budgetBytes / 2;
    feed->lastRead = -1;
    feed->side = 1;   // the first band goes on side 0
    const size_t rows = (size_t)feed->height;
    feed->wanted = static_cast<int *>(std::malloc(sizeof(int) * rows));
    feed->needed = static_cast<unsigned char *>(std::malloc(rows));
    int failed = !feed->wanted || !feed->needed;
    for (FeedSide &side : feed->sides) {
        side.held = static_cast<int *>(std::malloc(sizeof(int) * rows));
        side.rows = static_cast<const unsigned **>(std::calloc(rows, sizeof(unsigned *)));
        failed = failed || !side.held || !side.rows;
    }
    if (!failed) return 0;
    FreeFeedTables(feed);
    std::memset(feed, 0, sizeof *feed);   // the readers stay the caller's
    return 1;
}

void CloseSourceFeed(SourceFeed *feed)
{
    for (int i = 0; i < feed->count; ++i) CloseRowReader(feed->readers[i]);
    FreeFeedTables(feed);
    std::memset(feed, 0, sizeof *feed);
}

const unsigned **FedRows(const SourceFeed &feed) { return feed.sides[feed.side].rows; }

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

// Room on the side for `rows` rows; 0, or 1 when memory is short.
int GrowPool(const SourceFeed &feed, FeedSide *side, int rows)
{
    if (rows <= side->poolRows) return 0;
    unsigned *grown = static_cast<unsigned *>(std::realloc(side->pool, 4 * (size_t)feed.stripWidth * (size_t)rows));
    if (!grown) return 1;
    side->pool = grown;
    side->poolRows = rows;
    return 0;
}

unsigned *PoolRow(const SourceFeed &feed, const FeedSide &side, int i)
{
    return side.pool + (size_t)i * (size_t)feed.stripWidth;
}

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

int FeedBand(SourceFeed *feed, const PrintPlan &plan, int first, int *rows, ReaderOutcome *outcome)
{
    const FeedSide &before = feed->sides[feed->side];
    FeedSide &side = feed->sides[1 - feed->side];
    const int count = WantedRows(feed, plan, first, rows);
    if (GrowPool(*feed, &side, count)) {
        Refuse(outcome, READER_TOO_LARGE, "not enough memory for the source rows of %d output rows", *rows);
        return 1;
    }
    // Rows this band shares with the one before: the last ones that band
    // holds, copied from its side.
    int kept = 0;
    while (kept < count && feed->wanted[kept] <= feed->lastRead) ++kept;
    for (int i = 0; i < kept; ++i) {
        const int from = before.heldCount - kept + i;
        if (from < 0 || before.held[from] != feed->wanted[i]) {
            Refuse(outcome, READER_MALFORMED, "source row %d is wanted again after it was dropped", feed->wanted[i]);
            return 1;
        }
        std::memcpy(PoolRow(*feed, side, i), PoolRow(*feed, before, from), 4 * (size_t)feed->stripWidth);
    }
    for (int i = kept; i < count; ++i) {
        if (ReadStripRow(feed, feed->wanted[i], PoolRow(*feed, side, i), outcome) != 0) return 1;
        feed->lastRead = feed->wanted[i];
    }
    std::memcpy(side.held, feed->wanted, sizeof(int) * (size_t)count);
    side.heldCount = count;
    for (int i = 0; i < count; ++i) side.rows[feed->wanted[i]] = PoolRow(*feed, side, i);
    feed->side = 1 - feed->side;
    return 0;
}
