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

// The samples buffer of a row group: 3 x Width + SAMPLES_OFFSET words.
enum { SAMPLES_OFFSET = 4 };

// The three output rows of one row group.  work(c) is work pixel c of the
// group's work row (the pictures side by side, 3 x Width columns each; 0
// beyond the row); views are the group's Width x 3 entries of the views
// (BuildComposeViews from entry 3 x (groups - j) on for group j); samples
// has room for SAMPLES_OFFSET + 3 x Width words.  Sub-pixel column l shows
// work pixel l + 3 x Width x views[l].
//
// The samples are kept by channel: plane c holds sub-pixel column 3x + c at
// entry x + 1; its entry 0 stands for column c - 3, left of the row, and is
// 0.  Output pixel x of row s takes red from column 3x - s, green from
// 3x + 1 - s and blue from 3x + 2 - s, so each row is three planes read side
// by side, at most one pixel apart: loops the compiler vectorises.
template <typename Work>
void ComposeRowGroup(const Work &work, const int *views, int width, unsigned *samples, unsigned *row0,
                     unsigned *row1, unsigned *row2)
{
    const long long columns = 3LL * width;
    const int stride = width + 1;
    unsigned *plane0 = samples, *plane1 = samples + stride, *plane2 = samples + 2 * stride;
    plane0[0] = plane1[0] = plane2[0] = 0;
    for (int x = 0; x < width; ++x) {
        const int l = 3 * x;
        plane0[x + 1] = work(l + columns * views[l]);
        plane1[x + 1] = work(l + 1 + columns * views[l + 1]);
        plane2[x + 1] = work(l + 2 + columns * views[l + 2]);
    }
    const unsigned *at0 = plane0 + 1, *at1 = plane1 + 1, *at2 = plane2 + 1;
    for (int x = 0; x < width; ++x)
        row0[x] = (at0[x] & 0xFF0000u) | (at1[x] & 0x00FF00u) | (at2[x] & 0x0000FFu);
    for (int x = 0; x < width; ++x)
        row1[x] = (at2[x - 1] & 0xFF0000u) | (at0[x] & 0x00FF00u) | (at1[x] & 0x0000FFu);
    for (int x = 0; x < width; ++x)
        row2[x] = (at1[x - 1] & 0xFF0000u) | (at2[x - 1] & 0x00FF00u) | (at0[x] & 0x0000FFu);
}

#endif
