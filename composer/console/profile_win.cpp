// Display profiles on disk: read whole before the options, written through
// a file replacement like every other file zulcompose makes.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "composer/console/internal.h"
#include "composer/console/profile.h"
#include "composer/console/report.h"

// Moves profiles between disk and memory, leaving the format to ReadProfileEntries and
// ProfileTextOf. Loading takes the whole file into a string, closes it and only then parses, so no
// handle is open while lines are judged. Failures to open or read are reported here, while a bad
// line's message comes from the parser and is printed as it stands. After a failure the entries
// may hold earlier lines, so callers must go by the returned code.
int ReadProfileFile(const wchar_t *path, ProfileEntry *entries, int *count)
{
    *count = 0;
    const std::string name = ShownName(path);
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Report(EXIT_BAD_COMMAND_LINE, "cannot read the profile %s: it is a folder", name.c_str());
    HANDLE file =
        CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        // Taken at once, before another call can replace the thread's last error.
        const DWORD error = GetLastError();
        const int missing = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
        return Report(EXIT_BAD_COMMAND_LINE, "cannot read the profile %s: %s", name.c_str(),
                      missing ? "no such file" : "it cannot be opened");
    }
    LARGE_INTEGER length = {};
    std::string text;
    int failed = !GetFileSizeEx(file, &length);
    // Checked before the resize, so a huge file costs no memory and the size fits the DWORD casts
    // below.
    if (!failed && length.QuadPart > PROFILE_MAX_BYTES) {
        CloseHandle(file);
        return Report(EXIT_BAD_COMMAND_LINE, "cannot read the profile %s: more than the %d bytes a profile may have",
                      name.c_str(), (int)PROFILE_MAX_BYTES);
    }
    if (!failed) {
        text.resize((size_t)length.QuadPart);
        DWORD read = 0;
        // An empty file skips the read and parses as a profile without entries; a read shorter
        // than the size counts as failed.
        failed = length.QuadPart > 0 && (!ReadFile(file, &text[0], (DWORD)text.size(), &read, nullptr) ||
                                         read != (DWORD)text.size());
    }
    CloseHandle(file);
    if (failed) return Report(EXIT_BAD_COMMAND_LINE, "cannot read the profile %s: a read failed", name.c_str());
    char message[400];
    const int code =
        ReadProfileEntries(text.data(), text.size(), name.c_str(), entries, count, message, sizeof message);
    if (code) std::fprintf(stderr, "%s\n", message);
    return code;
}

int SaveProfileFile(const ComposeJob &job)
{
    char text[1024];
    ProfileTextOf(job, text, sizeof text);
    // strlen leaves the closing zero out of the file.
    if (WriteBytesReplacing(job.saveProfile, text, std::strlen(text)) != 0)
        return Report(EXIT_CANNOT_WRITE, "cannot write the profile %s", ShownName(job.saveProfile).c_str());
    return 0;
}
