// The console composer's command line: options, defaults, checks and the
// help text.  Platform-free; the arguments are wide strings as the console
// hands them over.
#ifndef ZUL_CMDLINE_H
#define ZUL_CMDLINE_H

#include <cstddef>

#include "composer/compose.h"
#include "zulkan.h"

// Exit codes of zulcompose.
enum {
    EXIT_DONE = 0,
    EXIT_BAD_COMMAND_LINE = 1,
    EXIT_BAD_INPUT = 2,
    EXIT_CANNOT_WRITE = 3,
    EXIT_TOO_LARGE = 4,
};

enum { JOB_COMPOSE = 0, JOB_PITCH_TEST = 1, JOB_HELP = 2 };

// Most bands a pitch test makes, and the rows each needs at least (the
// 14-row label with a row of margin above and below).
enum { PITCH_TEST_MAX_BANDS = 1000, PITCH_TEST_BAND_ROWS = 16 };

struct ComposeJob {
    int kind;                     // JOB_*
    const wchar_t *input;         // PAIR (JOB_COMPOSE)
    const wchar_t *output;        // OUT
    int format;                   // ZUL_FORMAT_* from OUT's extension
    ComposeSettings settings;     // the composer's defaults unless given
    double dpi;                   // dots per inch to record in OUT; 0 none
    // Pitch test: pitches from, from + step, ... up to to.
    double from, to, step;
    int bands;
};

// Reads the arguments after the program name.  0 with the job filled, or
// EXIT_BAD_COMMAND_LINE (EXIT_TOO_LARGE for a size beyond the composer's
// limits) with a one-line message (no trailing new line) in message.
int ParseComposeCommandLine(int argc, const wchar_t *const *argv, ComposeJob *job, char *message, size_t size);

// ZUL_FORMAT_* for a file name's extension (.bmp .jpg .jpeg .gif .png .tif
// .tiff, any case); -1 for any other.
int FormatOfFileName(const wchar_t *name);

// Pitch of band i of a pitch test, and its label ("17.33"): as many decimals
// as the start and the step need (at most 6).
double PitchTestPitch(const ComposeJob &job, int band);
void PitchTestLabel(const ComposeJob &job, int band, char *text, size_t size);

// The help text, several lines.
extern const char ComposeHelpText[];

#endif
