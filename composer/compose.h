// The composition shared by the windowed composer and the console composer:
// the settings of one composition, the views it reads (the view table with
// AA, reverse, gap and pos applied) and the row-group kernel.  Platform-free
// and free of the framework's tables; every function may run on any thread.
#ifndef ZUL_COMPOSE_H
#define ZUL_COMPOSE_H

// The parameters one composition uses.  print (console only): whole pixels
// under vertical lenses in place of sub-pixels under slanted ones.  slant:
// the lens's lean in sub-pixel columns per row, to the right (the default
// mode; 1 is the windowed composer's); printSlant: the same in pixels per
// row for the print mode; bgr: the panel's sub-pixels run blue, green, red
// from left to right.  Both composers leave the last three at their defaults
// unless told otherwise.
struct ComposeSettings {
    double pitch;
    int width, height, picNum, viewNum;
    int aa, reverse, gap, pos;
    int print;
    double slant = 1.0;
    double printSlant = 0.0;
    int bgr = 0;
};

// The largest lean either slant may have, in columns per row.
enum { COMPOSER_MAX_SLANT = 100 };

// Largest output the composition takes (the console composer's prints; the
// windowed composer keeps its screen limits).
enum { COMPOSER_STREAM_MAX_WIDTH = 200000, COMPOSER_STREAM_MAX_HEIGHT = 200000 };

// 1 when a composition can take these settings: sizes within
// COMPOSER_STREAM_MAX_*, counts at least 1, a finite positive pitch, gap >= 0,
// slants within COMPOSER_MAX_SLANT either way (NaN refused), bgr 0 or 1.
int StreamSettingsUsable(const ComposeSettings &s);

// e = pos mod P, the non-negative remainder, with P = max(1, trunc(pitch)):
// how many entries further on the composition reads the view table.
long long ViewReadOffset(double pitch, int pos);

// The views a composition reads, entries 0 .. entries - 1: entry i is the
// view table as built at entry i + e (acc = dt = pitch / view_num, v = 0; for
// each entry j: table[j] = v, then if j >= trunc(acc) v steps, acc += dt and
// v wraps at view_num); reversed (view_num - 1 - v) when reverse is set;
// black where the table entry is one of the first min(gap, run length - 1)
// entries of its run of equal views.  Black, and any view at or above
// blackView, is stored as blackView (the caller picks one that lands beyond
// the pictures).
void BuildComposeViews(const ComposeSettings &s, int blackView, int *table, int entries);

// Entries further on in the views that row r of `rows` composed rows reads
// for its lens position (sub-pixel or pixel column c reads entry c + shift):
// floor(slant x (A - r)), with A = rows for a positive slant (the row below
// the last is where the pattern starts, as the windowed composer's slant of
// one counts it) and A = -1 for a negative one, so that no row reads before
// entry 0.  A millionth of a column is added before the floor so that a
// slant written in decimals (0.183) or as a fraction's double (1/3) gives
// the whole columns its exact value gives.
long long RowViewShift(double slant, int rows, int r);

// The largest RowViewShift over rows 0 .. rows - 1.
long long MaxRowViewShift(double slant, int rows);

// How the three rows of a row group are made from its samples: row s shows
// the group's samples moved right by shift[s] sub-pixel columns (shift[0]
// is 0); the sub-pixel at position k of a pixel (0 the left one) takes the
// channel mask[k] of its sample.  Each plane of the samples keeps `left`
// zero entries before its Width entries and `right` after them.
struct RowGroupLayout {
    int shift[3];
    unsigned mask[3];
    int left, right;
};

// The windowed composer's layout: rows moved by 0, 1, 2; red, green, blue.
RowGroupLayout DefaultRowGroupLayout();

// The layout of row group j of `groups` under the settings' slant and
// sub-pixel order: row 3j + s moves by RowViewShift(3j) - RowViewShift(3j +
// s), the columns its lens moved between the two rows, so that every row
// reads the views of its own lens positions.
RowGroupLayout RowGroupLayoutOf(const ComposeSettings &s, int groups, int j);

// Words a row group's samples need for any group of these settings.
long long RowGroupSampleWords(const ComposeSettings &s);

// The samples buffer of the windowed composer's row groups: 3 x Width +
// SAMPLES_OFFSET words.
enum { SAMPLES_OFFSET = 4 };

// The three output rows of one row group.  work(c) is work pixel c of the
// group's work row (the pictures side by side, 3 x Width columns each; 0
// beyond the row); views are the group's Width x 3 entries of the views
// (BuildComposeViews, from entry RowViewShift(3j) on for group j); samples
// has room for 3 x (left + Width + right) words.  Sample l (sub-pixel
// column l of row 3j) is work pixel l + 3 x Width x views[l]; row s's
// sub-pixel column m shows sample m - shift[s], 0 outside 0 .. 3 Width - 1.
//
// The samples are kept by channel: plane c holds sub-pixel column 3x + c at
// entry x, with zero entries beside the row.  Sub-pixel k of pixel x in a
// row moved by t reads column 3x + k - t = 3(x + q) + p: plane p at x + q,
// so each row is three planes read side by side at fixed offsets: loops the
// compiler vectorises.
template <typename Work>
void ComposeRowGroupLaid(const Work &work, const int *views, int width, const RowGroupLayout &layout,
                         unsigned *samples, unsigned *row0, unsigned *row1, unsigned *row2)
{
    const long long columns = 3LL * width;
    const int stride = layout.left + width + layout.right;
    unsigned *plane[3] = {samples + layout.left, samples + stride + layout.left, samples + 2 * stride + layout.left};
    for (int c = 0; c < 3; ++c) {
        for (int i = 1; i <= layout.left; ++i) plane[c][-i] = 0;
        for (int i = 0; i < layout.right; ++i) plane[c][width + i] = 0;
    }
    unsigned *plane0 = plane[0], *plane1 = plane[1], *plane2 = plane[2];
    for (int x = 0; x < width; ++x) {
        const int l = 3 * x;
        plane0[x] = work(l + columns * views[l]);
        plane1[x] = work(l + 1 + columns * views[l + 1]);
        plane2[x] = work(l + 2 + columns * views[l + 2]);
    }
    unsigned *rows[3] = {row0, row1, row2};
    for (int s = 0; s < 3; ++s) {
        const unsigned *at[3];
        for (int k = 0; k < 3; ++k) {
            const int m = k - layout.shift[s];
            const int q = m >= 0 ? m / 3 : -((2 - m) / 3);
            at[k] = plane[m - 3 * q] + q;
        }
        const unsigned *at0 = at[0], *at1 = at[1], *at2 = at[2];
        const unsigned mask0 = layout.mask[0], mask1 = layout.mask[1], mask2 = layout.mask[2];
        unsigned *row = rows[s];
        for (int x = 0; x < width; ++x) row[x] = (at0[x] & mask0) | (at1[x] & mask1) | (at2[x] & mask2);
    }
}

// The windowed composer's row group: ComposeRowGroupLaid with the default
// layout, samples of SAMPLES_OFFSET + 3 x Width words.
template <typename Work>
void ComposeRowGroup(const Work &work, const int *views, int width, unsigned *samples, unsigned *row0,
                     unsigned *row1, unsigned *row2)
{
    ComposeRowGroupLaid(work, views, width, DefaultRowGroupLayout(), samples, row0, row1, row2);
}

#endif
