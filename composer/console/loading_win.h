// What zulcompose's runs share (zulcompose_win.cpp): the pictures read into
// one strip through the codec, the progress line and the output's band.  The
// composition of given pictures and of synthesised views (synthesize_win.cpp)
// both use them.  Win32.
#ifndef ZUL_CONSOLE_LOADING_WIN_H
#define ZUL_CONSOLE_LOADING_WIN_H

#include <windows.h>

#include <chrono>

#include "composer/console/cmdline.h"
#include "composer/console/output.h"

struct ReaderOutcome;

// Sources the console composer reads: files up to 1 GiB and 256 megapixels.
const long long kMaxSourceBytes = 1LL << 30;
const long long kMaxSourcePixels = 256LL << 20;

// The pictures as 32-bit 0x00RRGGBB words side by side, top row first, in a
// device-independent section the codec draws into.
struct Picture {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    unsigned *pixels;
    int width, height;
};

void ReleasePicture(Picture *p);

// Reads the files through the codec, all of one size, side by side in their
// order into one strip; 0, or the exit code after its message (nothing held
// then).  The file at declinedIndex (-1: none) was declined by a reader of
// our own for the reason `declined`, which its message then gives.
int LoadPictureFiles(const wchar_t *const *paths, int count, int declinedIndex, const ReaderOutcome *declined,
                     Picture *out);

// The message for a source that could not be opened (error: the system's):
// "no such file", "is a folder" or "cannot be opened: ..."; the exit code.
int ReportUnopenedSource(const wchar_t *path, unsigned long error);

// Rows of a picture of this width in about 8 MB.
int LoadBandRows(int width);

// The progress line on standard error: on a terminal once the print has
// taken a second, always with --progress.
struct Progress {
    int shown;
    int always, terminal;
    std::chrono::steady_clock::time_point start;
};
Progress StartProgress(const ComposeJob &job);
void ShowProgress(Progress *p, long long done, long long total);
void EndProgress(const Progress &p);

PrintOutputSettings OutputSettingsOf(const ComposeJob &job, int threads);

// Hands `rows` rows at `pixels` to the output, with the progress; 0, or the
// exit code (the output is then gone).
int WriteRows(PrintOutput *out, const unsigned *pixels, int rows, int width, Progress *progress, long long done,
              long long total);

// The output's band buffer, or nullptr after the message.
unsigned *AllocateBand(int width, int rows);

// zulcompose --synthesize (synthesize_win.cpp): the views made and composed
// into OUT; 0, or the exit code after its message.  Records the disparities
// found in job.synthesis for the summary.
int ComposeSynthesized(ComposeJob &job, int threads);

#endif
