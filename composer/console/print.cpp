// The console composer's composition, band by band and spread over threads.
#include "composer/console/print.h"
#include "composer/resample.h"

#include "composer/console/internal.h"
#include "composer/console/workpool.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace {

enum { MAX_PRINT_THREADS = 64 };

// Source columns worked out once when they fit in this many entries.
const long long kColumnTableLimit = 1LL << 24;
// A source row copied for each row group when it has at most this many
// pixels (each thread holds one).
const int kRowCopyLimit = 1 << 22;

// Source pixel (sx, sy), 0 outside.
struct SourceReader {
    const unsigned *const *rows;
    long long width, height;
    unsigned operator()(long long sx, long long sy) const
    {
        return sx >= 0 && sy >= 0 && sx < width && sy < height ? rows[sy][sx] : 0u;
    }
};

SourceReader ReaderOf(const PrintPlan &plan) { return {plan.rows, plan.sourceWidth, plan.sourceHeight}; }

// Source row sy copied into the thread's buffer with a black pixel after
// it: the column tables name that pixel for black, so that sampling is one
// load without a test.
const unsigned *BlackEndedRow(const PrintPlan &plan, long long sy, unsigned *buffer)
{
    std::memcpy(buffer, plan.rows[sy], sizeof(unsigned) * (size_t)plan.sourceWidth);
    buffer[plan.sourceWidth] = 0;
    return buffer;
}

// Row group j of the default mode: the work row it samples is made of source
// row trunc(3j x vertical ratio) only where a view needs it.
void ComposeGroup(const PrintPlan &plan, int j, unsigned *samples, unsigned *row0, unsigned *row1, unsigned *row2)
{
    const ComposeSettings &s = plan.settings;
    const int k = 3 * j;
    const int *views = plan.views + RowViewShift(s.slant, 3 * plan.groups, k);
    const RowGroupLayout layout = RowGroupLayoutOf(s, plan.groups, j);
    const long long shown = 3LL * s.width * plan.planes;   // work columns of the views that show a picture
    if (s.aa) {
        // Values, not references: the samples' stores could alias them.
        const SourceReader read = ReaderOf(plan);
        const long long subImageWidth = plan.subImageWidth, sourceHeight = plan.sourceHeight;
        const long long unitX = 3LL * s.width, unitY = s.height;
        auto work = [=](long long c) -> unsigned {
            return c < shown ? AreaAveragePixel(read, c, k, subImageWidth, sourceHeight, unitX, unitY) : 0u;
        };
        ComposeRowGroupLaid(work, views, s.width, layout, samples, row0, row1, row2);
        return;
    }
    const int sy = SourceRowOf(k, (double)plan.sourceHeight / s.height);
    const unsigned *row = (unsigned)sy < (unsigned)plan.sourceHeight ? plan.rows[sy] : nullptr;
    if (!row) {
        auto black = [](long long) -> unsigned { return 0u; };
        ComposeRowGroupLaid(black, views, s.width, layout, samples, row0, row1, row2);
    } else if (plan.columnCount > 0) {
        // Every work column a view can name has its entry.
        const unsigned *ended = BlackEndedRow(plan, sy, samples + plan.sampleWords);
        const int *columns = plan.sourceColumns;
        auto work = [=](long long c) -> unsigned { return ended[columns[c]]; };
        ComposeRowGroupLaid(work, views, s.width, layout, samples, row0, row1, row2);
    } else {
        const double horizontalRatio = plan.subImageWidth / (3.0 * s.width);
        const double sourceWidth = plan.sourceWidth;
        auto work = [=](long long c) -> unsigned {
            if (c >= shown) return 0u;
            const double sx = std::trunc((double)c * horizontalRatio);
            return sx >= 0.0 && sx < sourceWidth ? row[(size_t)sx] : 0u;
        };
        ComposeRowGroupLaid(work, views, s.width, layout, samples, row0, row1, row2);
    }
}

// Source row of output row y in the print mode.
long long PrintSourceRow(const PrintPlan &plan, int y) { return (long long)y * plan.sourceHeight / plan.settings.height; }

// Entries further on in the views that print row y reads.
long long PrintRowShift(const PrintPlan &plan, int y)
{
    return RowViewShift(plan.settings.printSlant, plan.settings.height, y);
}

// Row y of the print mode: pixel x is pixel (x, y) of picture views[x +
// shift] resampled to Width x Height (black where the view is not a
// picture), as 0x00RRGGBB: the source word's fourth byte (alpha, or the 0xFF
// the codec draws) is not kept.  Unslanted rows read the column tables made
// for shift 0.
void ComposePrintRow(const PrintPlan &plan, int y, unsigned *out)
{
    const ComposeSettings &s = plan.settings;
    const int width = s.width;
    const long long shift = PrintRowShift(plan, y);
    if (s.aa) {
        const int *views = plan.views + shift;
        const SourceReader read = ReaderOf(plan);
        for (int x = 0; x < width; ++x) {
            const int v = views[x];
            out[x] = v < plan.planes ? AreaAveragePixel(read, x + (long long)width * v, y, plan.subImageWidth,
                                                       plan.sourceHeight, width, s.height) & 0xFFFFFFu
                                    : 0u;
        }
        return;
    }
    const unsigned *row = plan.rows[PrintSourceRow(plan, y)];
    if (shift != 0) {
        const int *views = plan.views + shift, *within = plan.pictureColumns;
        const int planes = plan.planes, subImageWidth = plan.subImageWidth;
        for (int x = 0; x < width; ++x) {
            const int v = views[x];
            out[x] = v < planes ? row[(size_t)v * subImageWidth + within[x]] & 0xFFFFFFu : 0u;
        }
        return;
    }
    const int *columns = plan.sourceColumns;
    for (int x = 0; x < width; ++x) out[x] = row[columns[x]] & 0xFFFFFFu;
    for (int i = 0; i < plan.blackCount; ++i) out[plan.blackColumns[i]] = 0;
}

// Units from .. to - 1 (row groups, or rows in the print mode) of rows
// first onward into out.
void ComposeUnits(const PrintPlan *plan, int thread, int from, int to, int first, unsigned *out, size_t stride)
{
    const ComposeSettings &s = plan->settings;
    for (int u = from; u < to; ++u) {
        if (s.print) {
            unsigned *row = out + (size_t)(u - first) * stride;
            // A row that samples the same source row as the one above it
            // (a print taller than its pictures) under the same lens
            // positions is that row again.
            if (u > from && !s.aa && PrintSourceRow(*plan, u) == PrintSourceRow(*plan, u - 1) &&
                PrintRowShift(*plan, u) == PrintRowShift(*plan, u - 1))
                std::memcpy(row, row - stride, sizeof(unsigned) * (size_t)s.width);
            else
                ComposePrintRow(*plan, u, row);
            continue;
        }
        unsigned *row0 = out + (size_t)(3 * u - first) * stride;
        ComposeGroup(*plan, u, plan->buffers[thread], row0, row0 + stride, row0 + 2 * stride);
    }
}

// Share t of `shares` of units from .. from + units - 1.
void ComposeShare(const PrintPlan *plan, int t, int shares, int from, int units, int first, unsigned *out,
                  size_t stride)
{
    if (t >= shares) return;
    ComposeUnits(plan, t, from + (int)((long long)units * t / shares), from + (int)((long long)units * (t + 1) / shares),
                 first, out, stride);
}

} // namespace

namespace {

// One band's job for the plan's pool: its units and where they go.
struct ComposeJobShares {
    const PrintPlan *plan;
    int from, units, first;
    unsigned *out;
    size_t stride;
};

void ComposeJobShare(void *context, int t, int shares)
{
    const ComposeJobShares &j = *static_cast<const ComposeJobShares *>(context);
    ComposeShare(j.plan, t, shares, j.from, j.units, j.first, j.out, j.stride);
}

} // namespace

// Whether every entry of the view table names a view below the count or is
// the black view.
[[maybe_unused]] static bool ViewsBelowCount(const int *views, int entries, int viewCount, int blackView)
{
    for (int i = 0; i < entries; ++i)
        if ((views[i] < 0 || views[i] >= viewCount) && views[i] != blackView) return false;
    return true;
}

int PreparePrint(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s, int threads,
                 PrintPlan *plan)
{
    if (!source || PrepareBandedPrint(sourceWidth, sourceHeight, s, threads, plan) != 0) return 1;
    for (int y = 0; y < sourceHeight; ++y) plan->rows[y] = source + (size_t)y * (size_t)sourceWidth;
    return 0;
}

int PrepareBandedPrint(int sourceWidth, int sourceHeight, const ComposeSettings &s, int threads, PrintPlan *plan)
{
    *plan = PrintPlan();
    if (sourceWidth < 1 || sourceHeight < 1 || !StreamSettingsUsable(s) || threads < 1) return 1;
    plan->settings = s;
    plan->rows = static_cast<const unsigned **>(std::calloc((size_t)sourceHeight, sizeof(unsigned *)));
    if (!plan->rows) return 1;
    plan->sourceWidth = sourceWidth;
    plan->sourceHeight = sourceHeight;
    plan->subImageWidth = sourceWidth / s.picNum;
    plan->threads = threads < MAX_PRINT_THREADS ? threads : MAX_PRINT_THREADS;
    plan->groups = s.print ? 0 : s.height / 3;
    // Views that show a picture: below both counts; the rest are black.
    plan->planes = s.picNum < s.viewNum ? s.picNum : s.viewNum;
    // Every row reads Width (3 x Width) entries from its shift on.
    const long long shifts =
        s.print ? MaxRowViewShift(s.printSlant, s.height) : MaxRowViewShift(s.slant, 3 * plan->groups);
    const long long entriesWanted = (s.print ? s.width : 3LL * s.width) + shifts;
    if (entriesWanted > 0x7FFFFFFFLL) {
        FreePrintPlan(plan);
        return 1;
    }
    const int entries = (int)entriesWanted;
    plan->views = static_cast<int *>(std::malloc(sizeof(int) * (size_t)entries));
    plan->buffers = static_cast<unsigned **>(std::calloc((size_t)plan->threads, sizeof(unsigned *)));
    int failed = !plan->views || !plan->buffers;
    if (failed) {
        FreePrintPlan(plan);
        return 1;
    }
    BuildComposeViews(s, plan->planes, plan->views, entries);
    ZUL_CHECK(ViewsBelowCount(plan->views, entries, s.viewNum, plan->planes));
    // Each thread's buffer (default mode): the samples of a row group and
    // a source row with its black pixel.
    const int copyRows = !s.aa && sourceWidth <= kRowCopyLimit;
    plan->sampleWords = (size_t)RowGroupSampleWords(s);
    const size_t bufferWords = plan->sampleWords + (copyRows ? (size_t)sourceWidth + 1 : 0);
    for (int t = 0; t < plan->threads && !failed && !s.print; ++t) {
        plan->buffers[t] = static_cast<unsigned *>(std::malloc(sizeof(unsigned) * bufferWords));
        failed = !plan->buffers[t];
    }
    if (failed) {
        FreePrintPlan(plan);
        return 1;
    }
    if (s.print) {
        // Source column of pixel x: trunc(x x sub-image width / Width) in
        // the picture views[x]; black columns read column 0 and are listed
        // to be cleared.
        plan->columnCount = s.width;
        plan->sourceColumns = static_cast<int *>(std::malloc(sizeof(int) * (size_t)s.width));
        plan->blackColumns = static_cast<int *>(std::malloc(sizeof(int) * (size_t)s.width));
        plan->pictureColumns = static_cast<int *>(std::malloc(sizeof(int) * (size_t)s.width));
        failed = !plan->sourceColumns || !plan->blackColumns || !plan->pictureColumns;
        for (int x = 0; !failed && x < s.width; ++x)
            plan->pictureColumns[x] = (int)((long long)x * plan->subImageWidth / s.width);
        for (int x = 0; !failed && x < s.width; ++x) {
            const int v = plan->views[x];
            plan->sourceColumns[x] =
                v < plan->planes ? v * plan->subImageWidth + plan->pictureColumns[x] : 0;
            if (v >= plan->planes) plan->blackColumns[plan->blackCount++] = x;
        }
    } else {
        // Every work column a view names: those of the pictures shown,
        // their source columns, then a black picture's; the pixel after the
        // row for black and outside the source.
        const long long shown = 3LL * s.width * plan->planes;
        const long long count = shown + 3LL * s.width;
        const double horizontalRatio = plan->subImageWidth / (3.0 * s.width);
        if (copyRows && count <= kColumnTableLimit)
            plan->sourceColumns = static_cast<int *>(std::malloc(sizeof(int) * (size_t)count));
        if (plan->sourceColumns) {
            plan->columnCount = count;
            for (long long x = 0; x < count; ++x) {
                const double sx = std::trunc((double)x * horizontalRatio);
                plan->sourceColumns[x] = x < shown && sx >= 0.0 && sx < (double)sourceWidth ? (int)sx : sourceWidth;
            }
        }
    }
    if (failed) {
        FreePrintPlan(plan);
        return 1;
    }
    plan->pool = StartWorkPool(plan->threads);
    return 0;
}

void FreePrintPlan(PrintPlan *plan)
{
    StopWorkPool(plan->pool);
    plan->pool = nullptr;
    if (plan->buffers)
        for (int t = 0; t < plan->threads; ++t) std::free(plan->buffers[t]);
    std::free(plan->buffers);
    std::free(plan->views);
    std::free(plan->sourceColumns);
    std::free(plan->blackColumns);
    std::free(plan->rows);
    std::free(plan->pictureColumns);
    *plan = PrintPlan();
}

void ComposePrintRows(const PrintPlan &plan, int first, int rows, unsigned *out, size_t strideWords)
{
    const ComposeSettings &s = plan.settings;
    // Units of work: rows in the print mode, whole row groups otherwise;
    // rows past the last whole group are black.  A band of row groups
    // starts on a group's first row.
    ZUL_CHECK(s.print || first % 3 == 0);
    int from = first, to = first + rows;
    if (!s.print) {
        const int end = first + rows < 3 * plan.groups ? first + rows : 3 * plan.groups;
        for (int y = end > first ? end : first; y < first + rows; ++y)
            std::memset(out + (size_t)(y - first) * strideWords, 0, sizeof(unsigned) * (size_t)s.width);
        from = first / 3;
        to = end > first ? end / 3 : from;
    }
    const int units = to - from;
    if (units <= 0) return;
    const int threads = WorkPoolThreads(plan.pool);
    const int shares = threads < units ? threads : units;
    ComposeJobShares job = {&plan, from, units, first, out, strideWords};
    RunPoolJob(plan.pool, shares, ComposeJobShare, &job);
}

// Source rows [first, last] that output row (or work row) y reads.
static void SourceRowsOfRow(const PrintPlan &plan, long long y, long long *first, long long *last)
{
    const ComposeSettings &s = plan.settings;
    const long long h = plan.sourceHeight;
    if (s.aa) {
        // The area average's rows: those that meet [y h / Height, (y + 1) h / Height).
        *first = y * h / s.height;
        *last = ((y + 1) * h + s.height - 1) / s.height - 1;
    } else {
        *first = *last = s.print ? PrintSourceRow(plan, (int)y) : SourceRowOf((int)y, (double)h / s.height);
    }
    if (*last < *first) *last = *first;
}

void MarkPrintSourceRows(const PrintPlan &plan, int first, int rows, unsigned char *needed)
{
    const ComposeSettings &s = plan.settings;
    std::memset(needed, 0, (size_t)plan.sourceHeight);
    // Units as ComposePrintRows takes them: rows, or the first row of each
    // whole row group.
    const long long from = s.print ? first : first / 3, end = first + rows;
    const long long to = s.print ? end : (end < 3LL * plan.groups ? end : 3LL * plan.groups) / 3;
    for (long long u = from; u < to; ++u) {
        long long lo, hi;
        SourceRowsOfRow(plan, s.print ? u : 3 * u, &lo, &hi);
        for (long long sy = lo < 0 ? 0 : lo; sy <= hi && sy < plan.sourceHeight; ++sy) needed[sy] = 1;
    }
}

int PrintBandRows(int width, int threads)
{
    const long long wordsPerBand = 4LL << 20;
    long long rows = wordsPerBand / (width > 0 ? width : 1);
    if (rows < 3LL * threads) rows = 3LL * threads;
    rows -= rows % 3;
    return rows < 3 ? 3 : rows > 30000 ? 30000 : (int)rows;
}

int ComposeStreamed(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s,
                    unsigned *out)
{
    PrintPlan plan;
    if (!out || PreparePrint(source, sourceWidth, sourceHeight, s, 1, &plan) != 0) return 1;
    ComposePrintRows(plan, 0, s.height, out, (size_t)s.width);
    FreePrintPlan(&plan);
    return 0;
}
