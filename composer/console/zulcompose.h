// The console composer zulcompose: its entry routine and the pitch test.
#ifndef ZUL_ZULCOMPOSE_H
#define ZUL_ZULCOMPOSE_H

#include "composer/console/cmdline.h"

// Runs zulcompose with the arguments after the program name; returns its
// exit code (EXIT_*).  Messages go to standard error, --help, --version and
// the summary to standard output.
int RunZulcompose(int argc, const wchar_t *const *argv);

// The pitch test's calibration print: band i covers rows PitchTestBandTop(i)
// .. PitchTestBandTop(i + 1) - 1 (head + i (H - head) / bands on, head the
// PitchTestHeadRows below) and is a two-view target
// (view 0 white, view 1 black, further views black) composed at pitch
// PitchTestPitch(job, i), with its label in the built-in 8 x 14 font, black
// on a white box at its left.  ComposePitchTestBand writes band i's rows
// into rows (Width words each), ComposePitchTest the whole print, head and
// bands, into out (Width x Height words).  0 done, 1 no memory.
int PitchTestBandTop(const ComposeJob &job, int band);
int ComposePitchTestBand(const ComposeJob &job, int band, unsigned *rows);
int ComposePitchTest(const ComposeJob &job, unsigned *out);

// With --dpi the sheet is laid out for print: labels whose digits are
// PitchTestLabelRows = round(--label-mm x dpi / 25.4) rows tall (at least
// 1), margins of PitchTestMargin = max(1, label / 6) rows, and above the
// bands PitchTestHeadRows rows (0 without --dpi): the header, lines of the
// sheet's settings and the command's options in the labels' size, then two
// rulers, 10 cm with millimetre ticks and 4 in with sixteenth ticks, each a
// baseline with ticks PitchTestTickWidth (a tenth of a millimetre, at least
// a pixel) wide hanging from it, tick t of ruler r (0 metric, 1 inch)
// starting at column PitchTestTickColumn (2 margins and half a character,
// then round(t x dpi / 25.4)
// or round(t x dpi / 16)), centimetres and inches numbered under them.
// ComposePitchTestHead writes those rows (Width words each).
// PitchTestSheetWidth: the width the rulers need, at least 800.
int PitchTestLabelRows(const ComposeJob &job);
int PitchTestMargin(const ComposeJob &job);
int PitchTestHeadRows(const ComposeJob &job);
int PitchTestTickWidth(const ComposeJob &job);
int PitchTestTickColumn(const ComposeJob &job, int ruler, int tick);
int PitchTestSheetWidth(const ComposeJob &job);
void ComposePitchTestHead(const ComposeJob &job, unsigned *rows);

// Top-left corner of band i's label box, its size, and where its text starts.
enum { PITCH_LABEL_MARGIN = 2, PITCH_LABEL_BOX_HEIGHT = 16 };
void PitchTestLabelBox(const ComposeJob &job, int band, int *x, int *y, int *width, int *height);

#endif
