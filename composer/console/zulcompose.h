// The console composer zulcompose: its entry routine and the pitch test.
#ifndef ZUL_ZULCOMPOSE_H
#define ZUL_ZULCOMPOSE_H

#include "composer/console/cmdline.h"

// Runs zulcompose with the arguments after the program name; returns its
// exit code (EXIT_*).  Messages go to standard error, --help, --version and
// the summary to standard output.
int RunZulcompose(int argc, const wchar_t *const *argv);

// The pitch test's calibration print: band i covers rows PitchTestBandTop(i)
// .. PitchTestBandTop(i + 1) - 1 (i H / bands on) and is a two-view target
// (view 0 white, view 1 black, further views black) composed at pitch
// PitchTestPitch(job, i), with its label in the built-in 8 x 14 font, black
// on a white box at its left.  ComposePitchTestBand writes band i's rows
// into rows (Width words each), ComposePitchTest the whole print into out
// (Width x Height words).  0 done, 1 no memory.
int PitchTestBandTop(const ComposeJob &job, int band);
int ComposePitchTestBand(const ComposeJob &job, int band, unsigned *rows);
int ComposePitchTest(const ComposeJob &job, unsigned *out);

// Top-left corner of band i's label box, its size, and where its text starts.
enum { PITCH_LABEL_MARGIN = 2, PITCH_LABEL_BOX_HEIGHT = 16 };
void PitchTestLabelBox(const ComposeJob &job, int band, int *x, int *y, int *width, int *height);

#endif
