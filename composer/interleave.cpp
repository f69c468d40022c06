// The view table as the composition reads it (with AA, reverse, gap and pos)
// and the streamed composition: row group by row group straight from the
// source, without a work image.  Platform-free and free of the framework's
// tables, so the console composer links it without the windows.
#include "composer/compose.h"
#include "composer/interleave.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

// The view table and the resample ratios are double-precision arithmetic;
// keep it out of the x87 unit, whose wider registers would round differently.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

ComposeSettings ComposeSettingsOf(const ComposerParams &p)
{
    ComposeSettings s;
    s.pitch = p.pitch;
    s.width = p.width;
    s.height = p.height;
    s.picNum = p.picNum;
    s.viewNum = p.viewNum;
    s.aa = p.aa;
    s.reverse = p.reverse;
    s.gap = p.gap;
    s.pos = p.pos;
    return s;
}

long long ViewReadOffset(double pitch, int pos)
{
    // P = max(1, trunc(pitch)); beyond 2^52 a double no longer counts whole
    // columns, so P stops there.
    const double limit = 4503599627370496.0;
    double whole = std::trunc(pitch);
    long long p = !(whole >= 1.0) ? 1 : whole >= limit ? (long long)limit : (long long)whole;
    long long e = (long long)pos % p;
    return e < 0 ? e + p : e;
}

namespace {

// One run of equal views of the table as built, entries first .. last
// (last < 0: the run never ends), written into the composition's views for
// the entries offset .. offset + entries - 1 that it covers.
void WriteViewRun(const ComposeSettings &s, int blackView, int *table, long long offset, int entries,
                  long long first, long long last, int view)
{
    long long from = first > offset ? first : offset;
    long long to = offset + entries - 1;
    if (last >= 0 && last < to) to = last;
    // A guard band of black at the start of the run, leaving it one entry.
    long long black = s.gap;
    if (last >= 0 && black > last - first) black = last - first;
    int shown = s.reverse ? s.viewNum - 1 - view : view;
    if (shown < 0 || shown > blackView) shown = blackView;
    for (long long m = from; m <= to; ++m) table[m - offset] = m - first < black ? blackView : shown;
}

} // namespace

void BuildComposeViews(const ComposeSettings &s, int blackView, int *table, int entries)
{
    if (entries <= 0) return;
    const long long offset = ViewReadOffset(s.pitch, s.pos);
    const long long end = offset + entries;
    if (s.viewNum == 1) {
        // Every entry is view 0: one run from entry 0 on.
        WriteViewRun(s, blackView, table, offset, entries, 0, -1, 0);
        return;
    }
    // The runs of the table as built (BuildViewTablePrefix): a run of view v
    // starting at j ends at max(floor(acc), j); then v steps and acc grows.
    const double dt = s.pitch / s.viewNum;
    double acc = dt;
    int v = 0;
    long long j = 0;
    while (j < end) {
        const double f = std::floor(acc);
        long long last;
        if (!(f < (double)end)) last = -1;   // reaches past the entries read (or NaN)
        else last = f > (double)j ? (long long)f : j;
        if (last < 0) {
            // Its true end only matters for the gap: a run that long keeps
            // all of the gap; a finite end beyond the entries read is used.
            long long known = f < 9.0e18 ? (long long)f : -1;
            WriteViewRun(s, blackView, table, offset, entries, j, known, v);
            return;
        }
        if (last >= offset) WriteViewRun(s, blackView, table, offset, entries, j, last, v);
        j = last + 1;
        acc += dt;
        ++v;
        if (v == s.viewNum) v = 0;
    }
}

namespace {

// One row group's samples straight from the source: sample l is work pixel
// (l + 3 Width view(l), k) of the work image the windowed composition would
// resample, computed from the source where it is needed.
void StreamGroupSamples(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s,
                        int subImageWidth, double horizontalRatio, const int *sourceColumns, int planes, int k,
                        const int *views, unsigned *samples)
{
    const int columns = 3 * s.width;
    if (s.aa) {
        auto read = [=](long long sx, long long sy) -> unsigned {
            return sx >= 0 && sy >= 0 && sx < sourceWidth && sy < sourceHeight
                       ? source[(size_t)sx + (size_t)sy * (size_t)sourceWidth]
                       : 0u;
        };
        for (int l = 0; l < columns; ++l) {
            const int v = views[l];
            samples[l] = v >= s.picNum ? 0u
                                       : AreaAveragePixel(read, l + (long long)columns * v, k, subImageWidth,
                                                          sourceHeight, s.width, s.height);
        }
        return;
    }
    const double verticalRatio = (double)sourceHeight / s.height;
    const int sy = SourceRowOf(k, verticalRatio);
    if ((unsigned)sy >= (unsigned)sourceHeight) {
        std::memset(samples, 0, sizeof(unsigned) * (size_t)columns);
        return;
    }
    const unsigned *row = source + (size_t)sy * (size_t)sourceWidth;
    if (sourceColumns) {
        // Work column x of the views the table can name: its source column,
        // or -1 outside the source.
        for (int l = 0; l < columns; ++l) {
            const int v = views[l];
            const int sx = v < planes ? sourceColumns[l + (size_t)columns * v] : -1;
            samples[l] = sx >= 0 ? row[sx] : 0u;
        }
        return;
    }
    for (int l = 0; l < columns; ++l) {
        const int v = views[l];
        if (v >= s.picNum) {
            samples[l] = 0;
            continue;
        }
        const double sx = std::trunc((double)(l + (long long)columns * v) * horizontalRatio);
        samples[l] = sx >= 0.0 && sx < (double)sourceWidth ? row[(size_t)sx] : 0u;
    }
}

// The source column of every work column of the first `planes` views (the
// ones a view table can name and that lie inside the work row), -1 outside
// the source.  nullptr when there is no room: the samples are then computed
// column by column.
int *SourceColumnTable(const ComposeSettings &s, int sourceWidth, double horizontalRatio, int planes)
{
    const long long count = 3LL * s.width * planes;
    if (count <= 0 || count > (1LL << 24)) return nullptr;
    int *table = static_cast<int *>(std::malloc(sizeof(int) * (size_t)count));
    if (!table) return nullptr;
    for (long long x = 0; x < count; ++x) {
        const double sx = std::trunc((double)x * horizontalRatio);
        table[x] = sx >= 0.0 && sx < (double)sourceWidth ? (int)sx : -1;
    }
    return table;
}

} // namespace

int StreamSettingsUsable(const ComposeSettings &s)
{
    return s.width >= 1 && s.width <= COMPOSER_STREAM_MAX_WIDTH && s.height >= 1 &&
           s.height <= COMPOSER_STREAM_MAX_HEIGHT && s.picNum >= 1 && s.viewNum >= 1 && std::isfinite(s.pitch) && s.pitch > 0.0 &&
           s.gap >= 0;
}

int ComposeStreamed(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s,
                    unsigned *out)
{
    if (!source || sourceWidth < 1 || sourceHeight < 1 || !out || !StreamSettingsUsable(s)) return 1;
    const int width = s.width;
    const int groups = s.height / 3;
    const int entries = 3 * width + 3 * groups;
    int *views = static_cast<int *>(std::malloc(sizeof(int) * (size_t)entries));
    unsigned *buffer = static_cast<unsigned *>(std::calloc((size_t)(SAMPLES_OFFSET + 3 * width + 2), sizeof(unsigned)));
    if (!views || !buffer) {
        std::free(views);
        std::free(buffer);
        return 1;
    }
    BuildComposeViews(s, s.picNum, views, entries);
    const int subImageWidth = sourceWidth / s.picNum;
    const double horizontalRatio = subImageWidth / (3.0 * width);
    unsigned *samples = buffer + SAMPLES_OFFSET;
    const int planes = s.picNum < s.viewNum ? s.picNum : s.viewNum;
    int *sourceColumns = s.aa ? nullptr : SourceColumnTable(s, sourceWidth, horizontalRatio, planes);
    for (int j = 0; j < groups; ++j) {
        const int k = 3 * j;
        StreamGroupSamples(source, sourceWidth, sourceHeight, s, subImageWidth, horizontalRatio, sourceColumns, planes,
                           k, views + 3 * (groups - j), samples);
        for (int r = 0; r < 3; ++r) {
            unsigned *row = out + (size_t)(k + r) * (size_t)width;
            for (int x = 0; x < width; ++x) row[x] = GroupPixel(samples, x, r);
        }
    }
    // The last Height mod 3 rows are not composed: black, as in a new output.
    std::memset(out + (size_t)3 * groups * (size_t)width, 0,
                sizeof(unsigned) * (size_t)width * (size_t)(s.height - 3 * groups));
    std::free(sourceColumns);
    std::free(views);
    std::free(buffer);
    return 0;
}
