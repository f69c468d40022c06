// Display profiles: the settings that fit zulcompose to one lens sheet on one
// display or printer (pitch, slant, phase, sub-pixel order, views, size,
// dpi), kept as `key = value` lines so that a tuned sheet is one option
// later.  Platform-free; the console composer reads and writes the files.
#ifndef ZUL_CONSOLE_PROFILE_H
#define ZUL_CONSOLE_PROFILE_H

#include <cstddef>

#include "composer/console/cmdline.h"

// One `key = value` line of a profile.
struct ProfileEntry {
    int line;
    char key[16];
    char value[64];
};

enum { PROFILE_MAX_ENTRIES = 16, PROFILE_MAX_BYTES = 65536 };

// Reads a profile's text (length bytes): blank lines and lines whose first
// character other than a space is '#' are skipped; every other line is
// `key = value` (spaces around either allowed) with one of the keys pitch,
// slant, pos, subpixels, views, width, height, dpi and print, each at most
// once.  0 with entries[0 .. *count - 1] in file order, or
// EXIT_BAD_COMMAND_LINE with "zulcompose: NAME line N: ..." naming the key
// in message.  The values are checked by the command line's own rules when
// the entries are applied (ParseComposeCommandLineWithProfile).
int ReadProfileEntries(const char *text, size_t length, const char *name, ProfileEntry *entries, int *count,
                       char *message, size_t size);

// The profile --save-profile writes for the job's settings: a comment line,
// then pitch, slant, pos, subpixels, views and print, and width, height and
// dpi where they were given; numbers in the fewest digits that read back
// exactly.
void ProfileTextOf(const ComposeJob &job, char *text, size_t size);

// On the console composer's side (profile_win.cpp): the profile file read
// whole into entries (at most PROFILE_MAX_ENTRIES), and the job's profile
// written to job.saveProfile.  0, or the exit code after the message naming
// the file and, for a bad line, the line and the key: EXIT_BAD_COMMAND_LINE
// for a profile that is missing, a folder, unreadable, larger than
// PROFILE_MAX_BYTES or not a profile; EXIT_CANNOT_WRITE for a save.
int ReadProfileFile(const wchar_t *path, ProfileEntry *entries, int *count);
int SaveProfileFile(const ComposeJob &job);

#endif
