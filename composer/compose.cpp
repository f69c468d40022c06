// The views a composition reads: the view table as built, read from the
// offset pos gives, reversed and with its guard bands, built run by run.
#include "composer/compose.h"

#include <cmath>

// The view table is double-precision arithmetic; keep it out of the x87
// unit, whose wider registers would round differently.
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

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
    // The runs of the table as built: a run of view v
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

int StreamSettingsUsable(const ComposeSettings &s)
{
    return s.width >= 1 && s.width <= COMPOSER_STREAM_MAX_WIDTH && s.height >= 1 &&
           s.height <= COMPOSER_STREAM_MAX_HEIGHT && s.picNum >= 1 && s.viewNum >= 1 && std::isfinite(s.pitch) && s.pitch > 0.0 &&
           s.gap >= 0;
}
