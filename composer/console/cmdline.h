// The console composer's command line: options, defaults, checks and the
// help text.  Platform-free; the arguments are wide strings as the console
// hands them over.
#ifndef ZUL_CMDLINE_H
#define ZUL_CMDLINE_H

#include <cstddef>
#include <cstdio>

#include "composer/compose.h"
#include "composer/console/viewoptions.h"
#include "zulkan.h"

// Exit codes of zulcompose.
enum {
    EXIT_DONE = 0,
    EXIT_BAD_COMMAND_LINE = 1,
    EXIT_BAD_INPUT = 2,
    EXIT_CANNOT_WRITE = 3,
    EXIT_TOO_LARGE = 4,
};

enum { JOB_COMPOSE = 0, JOB_PITCH_TEST = 1, JOB_HELP = 2, JOB_VERSION = 3, JOB_SAVE_PROFILE = 4, JOB_CALIBRATE = 5 };

struct ProfileEntry;

// Most bands a pitch test makes, and the rows each needs at least (the
// 14-row label with a row of margin above and below).
enum { PITCH_TEST_MAX_BANDS = 1000, PITCH_TEST_BAND_ROWS = 16 };

// Most pictures (side by side in one strip or as separate files, the same
// limit for both), most threads, the resolutions a print may record, and
// the most tiles along either side of a quilt.
enum { MAX_PICTURES = 256, MAX_THREADS = 64, MIN_DPI = 1, MAX_DPI = 100000, MAX_QUILT_SIDE = 256 };

struct ComposeJob {
    int kind;                     // JOB_*
    // PAIR, a strip of pictures side by side (one file), or the pictures in
    // view order (two or more files, then settings.picNum is their number).
    const wchar_t *inputs[MAX_PICTURES];
    int inputCount;
    const wchar_t *output;        // OUT
    int format;                   // ZUL_FORMAT_* from OUT's extension
    ComposeSettings settings;     // the composer's defaults unless given
    // --width / --height given: when only one is, the other follows the
    // picture's aspect ratio (KeepAspectRatio once the picture is read).
    int widthGiven, heightGiven;
    double dpi, lpi;              // 0 when not given; dpi is recorded in OUT
    double slant;                 // --slant as given (settings.slant or printSlant by the mode)
    int slantGiven;
    int quiltCols, quiltRows;     // --quilt: PAIR holds COLS x ROWS views (0: a strip)
    int quiltTop;                 // --quilt-order top: the top row of views first
    const wchar_t *profile;       // --profile FILE: read before the options (ProfilePathOf)
    const wchar_t *saveProfile;   // --save-profile FILE: the settings written there
    int threads;                  // 0: the machine's cores
    int quality;                  // JPEG quality 0..100
    int subsampling;              // JPEG chroma: 444 or 420
    int restartRows;              // JPEG restart interval in rows of blocks, 0 none
    int compress;                 // TIFF rows deflated
    int quiet;                    // no summary line
    int progress;                 // a progress line even when stderr is no terminal
    // Pitch test: pitches from, from + step, ... up to to; with --dpi the
    // labels' digits labelMm tall; the arguments, for its header.
    double from, to, step;
    int bands;
    double labelMm;
    int argc;
    const wchar_t *const *argv;
    // --synthesize and its options: the views made before they are composed.
    SynthesisJob synthesis;
};

// Reads the arguments after the program name.  0 with the job filled, or
// EXIT_BAD_COMMAND_LINE (EXIT_TOO_LARGE for a size beyond the composer's
// limits) with a one-line message (no trailing new line) in message.
int ParseComposeCommandLine(int argc, const wchar_t *const *argv, ComposeJob *job, char *message, size_t size);

// The same with a profile's entries (profile.h) taken first, as defaults
// that the options given replace; a bad value names profileName, its line
// and its key.  --save-profile without PAIR and OUT is JOB_SAVE_PROFILE.
int ParseComposeCommandLineWithProfile(int argc, const wchar_t *const *argv, const ProfileEntry *entries, int count,
                                       const char *profileName, ComposeJob *job, char *message, size_t size);

// The file the last --profile among the arguments names, or nullptr.
const wchar_t *ProfilePathOf(int argc, const wchar_t *const *argv);

// The size not given from the picture's aspect ratio, rounded to nearest:
// Height = Width x pictureHeight / pictureWidth, or the other way round.
// 0, or EXIT_TOO_LARGE with its message when the result is beyond the
// composer's limits.
int KeepAspectRatio(ComposeJob *job, int pictureWidth, int pictureHeight, char *message, size_t size);

// The warnings (runmessages.cpp) of a composition that leaves views black or
// pictures unseen, whose gap leaves view runs a single column, or whose
// sheet will not have the pitch asked (fewer columns than views; for a pitch
// test, its bands of such pitches), one line each (no trailing new line), at
// most `capacity`; their number.
int ComposeWarnings(const ComposeJob &job, char (*lines)[160], int capacity);

// The period a composition of s at `pitch` repeats with, in columns
// (sub-pixels, or pixels in the print mode): the pitch, but never fewer
// columns than views (each column shows one view).
double PrintedPeriod(const ComposeSettings &s, double pitch);

// "1500 MB, more than the 1024 MB" for a size beyond a limit (bytes), or
// the same in bytes where the two round to the same number of MB.
void SizeBeyondLimit(unsigned long long bytes, unsigned long long limit, char *text, size_t size);

// The summary line of a finished run (no trailing new line).
void SummaryLine(const ComposeJob &job, double seconds, char *text, size_t size);

// ZUL_FORMAT_* for a file name's extension (.bmp .jpg .jpeg .gif .png .tif
// .tiff, any case); -1 for any other.
int FormatOfFileName(const wchar_t *name);

// Pitch of band i of a pitch test, and its label (pitchlabel.cpp), "17.33":
// as many decimals as the start and the step need (at most 6), and with
// --dpi the lens pitch in lines per inch with LpiDecimals ("17.33 103.9 lpi").
double PitchTestPitch(const ComposeJob &job, int band);
// The decimals of the lpi in the labels: the fewest (1 to 6) that tell
// every band's lpi from the next one's.
int LpiDecimals(const ComposeJob &job);
void PitchTestLabel(const ComposeJob &job, int band, char *text, size_t size);
// Lines per inch of a lens of `pitch` columns at the job's dpi (columns are
// sub-pixels, or pixels in the print mode).
double LinesPerInch(const ComposeJob &job, double pitch);

// Reads a whole argument as an int, or as a finite double (arguments.cpp):
// NUMBER_READ with *value set, NUMBER_BAD or NUMBER_OUT_OF_RANGE.
enum { NUMBER_READ = 0, NUMBER_BAD = 1, NUMBER_OUT_OF_RANGE = 2 };
int ReadIntArgument(const wchar_t *text, int *value);
int ReadDoubleArgument(const wchar_t *text, double *value);

// An argument as messages show it: ASCII kept, anything else as '?', at
// most 60 characters.
void ShownArgument(const wchar_t *text, char *out, size_t size);
// "zulcompose: OPTION: VALUE detail" into message; EXIT_BAD_COMMAND_LINE.
int RefuseOptionValue(char *message, size_t size, const wchar_t *option, const wchar_t *value, const char *detail);

// The help text, several lines, and the version line.
// The help text; "{formats}" in it stands for the output formats' list,
// which PrintComposeHelp fills in from the format table.
extern const char ComposeHelpText[];
void PrintComposeHelp(FILE *out);
extern const char ComposeVersionText[];

#endif
