// zulcompose's options that make the views from a stereo pair (or from one
// picture and its depth map) before composing them: --synthesize and the
// options that go with it, their checks, the names of the saved views and
// the summary's part.  Platform-free.
#ifndef ZUL_CONSOLE_VIEWOPTIONS_H
#define ZUL_CONSOLE_VIEWOPTIONS_H

#include <cstddef>

struct ComposeJob;

// Most views --synthesize makes, the widest --baseline and the largest
// disparity --disparity takes.
enum { SYNTHESIZE_MAX_VIEWS = 256 };
const double SYNTHESIZE_MAX_BASELINE = 10.0;
const double SYNTHESIZE_MAX_DISPARITY = 100000.0;

struct SynthesisJob {
    int count;                  // --synthesize N: views made; 0 none
    double baseline;            // --baseline S: the views span S times the cameras' distance (1)
    const wchar_t *depthFile;   // --depth FILE: one picture and its depth map instead of a pair
    int depthNearBlack;         // --depth-near black
    int disparityGiven;         // --disparity MIN:MAX
    double disparityMin, disparityMax;
    const wchar_t *saveDepth;   // --save-depth FILE (.png)
    const wchar_t *saveViews;   // --save-views PATTERN
    int viewsGiven;             // --views given (else it is the count)
    // Found by the run, for the summary: the disparities of the map.
    int found;
    float foundMin, foundMax;
};

// Reads `name` with `value` when it is one of these options: 0 with *taken
// 1 (and *taken the option's name in *which), 0 with *taken 0 when it is
// not, or EXIT_BAD_COMMAND_LINE with its message.
int TakeSynthesisOption(const wchar_t *name, const wchar_t *value, SynthesisJob *job, int *taken,
                        const wchar_t **which, char *message, size_t size);

// The checks once the command line is read, and the settings --synthesize
// implies (settings.picNum the views, viewNum too unless --views is given).
// picturesGiven: --pictures was given.  0, or EXIT_BAD_COMMAND_LINE with
// its message.
int FinishSynthesis(ComposeJob &job, int picturesGiven, char *message, size_t size);

// The options of a job that has none of these, for the message of one that
// must: the first of them given, or nullptr.
const wchar_t *SynthesisOptionGiven(const SynthesisJob &job);

// The name of view k from PATTERN: its one integer conversion (%d, %i or
// %u with an optional 0 flag and width up to 2 digits) replaced by k, %% by
// %.  0 done, 1 the pattern is not one of that shape (or out is too small).
int ViewFileName(const wchar_t *pattern, int k, wchar_t *out, size_t capacity);

// ", 12 views synthesised, disparity -1.5 to 23.25 px" for the summary line;
// "" without --synthesize.
void SynthesisSummary(const ComposeJob &job, char *text, size_t size);

#endif
