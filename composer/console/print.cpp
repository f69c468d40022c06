// The console composer's composition, band by band and spread over threads.
#include "composer/console/print.h"
#include "composer/resample.h"

#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

enum { MAX_PRINT_THREADS = 64 };

// Source columns worked out once when they fit in this many entries.
const long long kColumnTableLimit = 1LL << 24;

// Source pixel (sx, sy), 0 outside.
struct SourceReader {
    const unsigned *source;
    long long width, height;
    unsigned operator()(long long sx, long long sy) const
    {
        return sx >= 0 && sy >= 0 && sx < width && sy < height ? source[(size_t)sx + (size_t)sy * (size_t)width] : 0u;
    }
};

SourceReader ReaderOf(const PrintPlan &plan) { return {plan.source, plan.sourceWidth, plan.sourceHeight}; }

// Row group j of the default mode: the work row it samples is made of source
// row trunc(3j x vertical ratio) only where a view needs it.
void ComposeGroup(const PrintPlan &plan, int j, unsigned *samples, unsigned *row0, unsigned *row1, unsigned *row2)
{
    const ComposeSettings &s = plan.settings;
    const int k = 3 * j;
    const int *views = plan.views + 3 * (plan.groups - j);
    const long long shown = 3LL * s.width * s.picNum;   // work columns of the pictures
    if (s.aa) {
        // Values, not references: the samples' stores could alias them.
        const SourceReader read = ReaderOf(plan);
        const long long subImageWidth = plan.subImageWidth, sourceHeight = plan.sourceHeight;
        const long long unitX = 3LL * s.width, unitY = s.height;
        auto work = [=](long long c) -> unsigned {
            return c < shown ? AreaAveragePixel(read, c, k, subImageWidth, sourceHeight, unitX, unitY) : 0u;
        };
        ComposeRowGroup(work, views, s.width, samples, row0, row1, row2);
        return;
    }
    const int sy = SourceRowOf(k, (double)plan.sourceHeight / s.height);
    const unsigned *row = plan.source + (size_t)sy * (size_t)plan.sourceWidth;
    if ((unsigned)sy >= (unsigned)plan.sourceHeight) {
        auto black = [](long long) -> unsigned { return 0u; };
        ComposeRowGroup(black, views, s.width, samples, row0, row1, row2);
    } else if (plan.columnCount > 0) {
        const int *columns = plan.sourceColumns;
        const long long count = plan.columnCount;
        auto work = [=](long long c) -> unsigned { return c < count && columns[c] >= 0 ? row[columns[c]] : 0u; };
        ComposeRowGroup(work, views, s.width, samples, row0, row1, row2);
    } else {
        const double horizontalRatio = plan.subImageWidth / (3.0 * s.width);
        const double sourceWidth = plan.sourceWidth;
        auto work = [=](long long c) -> unsigned {
            if (c >= shown) return 0u;
            const double sx = std::trunc((double)c * horizontalRatio);
            return sx >= 0.0 && sx < sourceWidth ? row[(size_t)sx] : 0u;
        };
        ComposeRowGroup(work, views, s.width, samples, row0, row1, row2);
    }
}

// Row y of the print mode: pixel x is pixel (x, y) of picture views[x]
// resampled to Width x Height (black where the view is not a picture).
void ComposePrintRow(const PrintPlan &plan, int y, unsigned *out)
{
    const ComposeSettings &s = plan.settings;
    const int width = s.width;
    if (s.aa) {
        const SourceReader read = ReaderOf(plan);
        for (int x = 0; x < width; ++x) {
            const int v = plan.views[x];
            out[x] = v < s.picNum ? AreaAveragePixel(read, x + (long long)width * v, y, plan.subImageWidth,
                                                     plan.sourceHeight, width, s.height)
                                  : 0u;
        }
        return;
    }
    const long long sy = (long long)y * plan.sourceHeight / s.height;
    const unsigned *row = plan.source + (size_t)sy * (size_t)plan.sourceWidth;
    const int *columns = plan.sourceColumns;
    const size_t pictureWidth = (size_t)plan.subImageWidth;
    for (int x = 0; x < width; ++x) {
        const int v = plan.views[x];
        out[x] = v < s.picNum ? row[(size_t)v * pictureWidth + (size_t)columns[x]] : 0u;
    }
}

// Units from .. to - 1 (row groups, or rows in the print mode) of rows
// first onward into out.
void ComposeUnits(const PrintPlan *plan, int thread, int from, int to, int first, unsigned *out, size_t stride)
{
    for (int u = from; u < to; ++u) {
        if (plan->settings.print) {
            ComposePrintRow(*plan, u, out + (size_t)(u - first) * stride);
            continue;
        }
        unsigned *row0 = out + (size_t)(3 * u - first) * stride;
        ComposeGroup(*plan, u, plan->samples[thread], row0, row0 + stride, row0 + 2 * stride);
    }
}

} // namespace

int PreparePrint(const unsigned *source, int sourceWidth, int sourceHeight, const ComposeSettings &s, int threads,
                 PrintPlan *plan)
{
    *plan = PrintPlan();
    if (!source || sourceWidth < 1 || sourceHeight < 1 || !StreamSettingsUsable(s) || threads < 1) return 1;
    plan->settings = s;
    plan->source = source;
    plan->sourceWidth = sourceWidth;
    plan->sourceHeight = sourceHeight;
    plan->subImageWidth = sourceWidth / s.picNum;
    plan->threads = threads < MAX_PRINT_THREADS ? threads : MAX_PRINT_THREADS;
    plan->groups = s.print ? 0 : s.height / 3;
    const int entries = s.print ? s.width : 3 * s.width + 3 * plan->groups;
    plan->views = static_cast<int *>(std::malloc(sizeof(int) * (size_t)entries));
    plan->samples = static_cast<unsigned **>(std::calloc((size_t)plan->threads, sizeof(unsigned *)));
    int failed = !plan->views || !plan->samples;
    if (failed) {
        FreePrintPlan(plan);
        return 1;
    }
    BuildComposeViews(s, s.picNum, plan->views, entries);
    if (s.print) {
        // Column of pixel x inside its picture: trunc(x x sub-image width / Width).
        plan->columnCount = s.width;
        plan->sourceColumns = static_cast<int *>(std::malloc(sizeof(int) * (size_t)s.width));
        failed = !plan->sourceColumns;
        for (int x = 0; !failed && x < s.width; ++x)
            plan->sourceColumns[x] = (int)((long long)x * plan->subImageWidth / s.width);
    } else {
        for (int t = 0; t < plan->threads && !failed; ++t) {
            plan->samples[t] = static_cast<unsigned *>(
                std::calloc((size_t)SAMPLES_OFFSET + 3 * (size_t)s.width, sizeof(unsigned)));
            failed = !plan->samples[t];
        }
        // Work columns of the views that can be shown and lie inside the
        // pictures: their source columns, -1 outside the source.
        const int planes = s.picNum < s.viewNum ? s.picNum : s.viewNum;
        const long long count = 3LL * s.width * planes;
        const double horizontalRatio = plan->subImageWidth / (3.0 * s.width);
        if (!s.aa && !failed && count <= kColumnTableLimit)
            plan->sourceColumns = static_cast<int *>(std::malloc(sizeof(int) * (size_t)count));
        if (plan->sourceColumns) {
            plan->columnCount = count;
            for (long long x = 0; x < count; ++x) {
                const double sx = std::trunc((double)x * horizontalRatio);
                plan->sourceColumns[x] = sx >= 0.0 && sx < (double)sourceWidth ? (int)sx : -1;
            }
        }
    }
    if (failed) {
        FreePrintPlan(plan);
        return 1;
    }
    return 0;
}

void FreePrintPlan(PrintPlan *plan)
{
    if (plan->samples)
        for (int t = 0; t < plan->threads; ++t) std::free(plan->samples[t]);
    std::free(plan->samples);
    std::free(plan->views);
    std::free(plan->sourceColumns);
    *plan = PrintPlan();
}

void ComposePrintRows(const PrintPlan &plan, int first, int rows, unsigned *out, size_t strideWords)
{
    const ComposeSettings &s = plan.settings;
    // Units of work: rows in the print mode, whole row groups otherwise;
    // rows past the last whole group are black.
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
    const int threads = plan.threads < units ? plan.threads : units;
    std::thread workers[MAX_PRINT_THREADS];
    int started = 0;
    for (int t = 1; t < threads; ++t) {
        const int a = from + (int)((long long)units * t / threads);
        const int b = from + (int)((long long)units * (t + 1) / threads);
        try {
            workers[t] = std::thread(ComposeUnits, &plan, t, a, b, first, out, strideWords);
            started = t;
        } catch (...) {
            // No thread to be had: the rest on this one.
            ComposeUnits(&plan, 0, a, from + units, first, out, strideWords);
            break;
        }
    }
    ComposeUnits(&plan, 0, from, from + (int)((long long)units / threads), first, out, strideWords);
    for (int t = 1; t <= started; ++t) workers[t].join();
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
