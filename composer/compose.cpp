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
           s.gap >= 0 && std::fabs(s.slant) <= COMPOSER_MAX_SLANT && std::fabs(s.printSlant) <= COMPOSER_MAX_SLANT &&
           (s.bgr == 0 || s.bgr == 1);
}

namespace {

// A millionth of a column: slants written in decimals land on their whole
// columns (see RowViewShift).
const double kSlantTolerance = 1e-6;

const unsigned kChannelMasks[3] = {0xFF0000u, 0x00FF00u, 0x0000FFu};

} // namespace

long long RowViewShift(double slant, int rows, int r)
{
    if (!(slant != 0.0)) return 0;
    const long long anchor = slant > 0 ? rows : -1;
    return (long long)std::floor(slant * (double)(anchor - r) + kSlantTolerance);
}

long long MaxRowViewShift(double slant, int rows)
{
    if (rows < 1) return 0;
    return RowViewShift(slant, rows, slant > 0 ? 0 : rows - 1);
}

RowGroupLayout DefaultRowGroupLayout()
{
    RowGroupLayout layout = {{0, 1, 2}, {kChannelMasks[0], kChannelMasks[1], kChannelMasks[2]}, 1, 0};
    return layout;
}

RowGroupLayout RowGroupLayoutOf(const ComposeSettings &s, int groups, int j)
{
    RowGroupLayout layout;
    const int rows = 3 * groups;
    const long long top = RowViewShift(s.slant, rows, 3 * j);
    int most = 0, least = 0;
    for (int r = 0; r < 3; ++r) {
        const int shift = (int)(top - RowViewShift(s.slant, rows, 3 * j + r));
        layout.shift[r] = shift;
        most = shift > most ? shift : most;
        least = shift < least ? shift : least;
        layout.mask[r] = kChannelMasks[s.bgr ? 2 - r : r];
    }
    // A row moved right by t reads planes from -ceil(t / 3) on; one moved
    // left by t reads up to floor((2 + t) / 3) entries past the row.
    layout.left = (most + 2) / 3;
    layout.right = (2 - least) / 3;
    return layout;
}

long long RowGroupSampleWords(const ComposeSettings &s)
{
    // Rows of a group are at most two rows apart: |shift| <= 2 |slant| + 1.
    const double most = COMPOSER_MAX_SLANT, slant = std::fabs(s.slant) <= most ? std::fabs(s.slant) : most;
    const long long reach = (long long)std::floor(2 * slant + kSlantTolerance) + 1;
    const long long guard = (reach + 2) / 3;
    return 3 * ((long long)s.width + 2 * guard);
}
