// The composition shared by the windowed composer and the console composer:
// the settings of one composition, the views it reads (the view table with
// AA, reverse, gap and pos applied) and the row-group kernel.  Platform-free
// and free of the framework's tables; every function may run on any thread.
#ifndef ZUL_COMPOSE_H
#define ZUL_COMPOSE_H

// The parameters one composition uses.  print (console only): whole pixels
// under vertical lenses in place of sub-pixels under slanted ones.
struct ComposeSettings {
    double pitch;
    int width, height, picNum, viewNum;
    int aa, reverse, gap, pos;
    int print;
};

// Largest output the composition takes (the console composer's prints; the
// windowed composer keeps its screen limits).
enum { COMPOSER_STREAM_MAX_WIDTH = 200000, COMPOSER_STREAM_MAX_HEIGHT = 200000 };

// 1 when a composition can take these settings: sizes within
// COMPOSER_STREAM_MAX_*, counts at least 1, a finite positive pitch, gap >= 0.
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

// The samples buffer of a row group starts this many zero words early: they
// stand for sub-pixel columns -2 and -1.
enum { SAMPLES_OFFSET = 4 };

// Channels of the output pixel x of row s (0, 1, 2) of a row group: red from
// sub-pixel column 3x - s, green from 3x + 1 - s, blue from 3x + 2 - s.
inline unsigned GroupPixel(const unsigned *samples, int x, int s)
{
    const unsigned *p = samples + 3 * x - s;
    return (p[0] & 0xFF0000u) | (p[1] & 0x00FF00u) | (p[2] & 0x0000FFu);
}

// The three output rows of one row group.  work(c) is work pixel c of the
// group's work row (the pictures side by side, 3 x Width columns each; 0
// beyond the row); views are the group's Width x 3 entries of the views
// (BuildComposeViews from entry 3 x (groups - j) on for group j); samples
// has room for SAMPLES_OFFSET + 3 x Width words, its first SAMPLES_OFFSET
// zero.  Sub-pixel column l shows work pixel l + 3 x Width x views[l].
template <typename Work>
void ComposeRowGroup(const Work &work, const int *views, int width, unsigned *samples, unsigned *row0,
                     unsigned *row1, unsigned *row2)
{
    const int columns = 3 * width;
    unsigned *s = samples + SAMPLES_OFFSET;
    for (int l = 0; l < columns; ++l) s[l] = work(l + (long long)columns * views[l]);
    for (int x = 0; x < width; ++x) row0[x] = GroupPixel(s, x, 0);
    for (int x = 0; x < width; ++x) row1[x] = GroupPixel(s, x, 1);
    for (int x = 0; x < width; ++x) row2[x] = GroupPixel(s, x, 2);
}

#endif
