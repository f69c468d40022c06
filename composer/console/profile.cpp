// Display profiles: reading their lines and writing the job's settings.
#include "composer/console/profile.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Turns profile text into key and value entries, and a job's settings back into such text. Reading
// cuts the text at new lines and passes each piece to one line parser, which appends to the
// caller's entries or writes a message and returns the exit code that ends the reading. Only keys,
// repeats and lengths are checked here; values stay text. The writer uses key names from the same
// table, so what it writes can be read back by the same parser.
const char *const kProfileKeys[] = {"pitch", "slant", "pos", "subpixels", "views", "width", "height", "dpi", "print"};

int IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r'; }

int KnownKey(const char *key)
{
    for (const char *known : kProfileKeys)
        if (std::strcmp(key, known) == 0) return 1;
    return 0;
}

// A line's text for a message: printable ASCII kept, the rest '?', cut short.
void Shown(const char *from, size_t length, char *out, size_t size)
{
    // The test n + 1 < size keeps one byte for the closing zero.
    size_t n = 0;
    for (size_t i = 0; i < length && n + 1 < size && n < 40; ++i)
        out[n++] = from[i] >= 32 && from[i] < 127 ? from[i] : '?';
    out[n] = 0;
}

int FailLine(char *message, size_t size, const char *name, int line, const char *what, const char *from,
             size_t length)
{
    char shown[48];
    Shown(from, length, shown, sizeof shown);
    std::snprintf(message, size, "zulcompose: %s line %d: %s%s", name, line, what, shown);
    return EXIT_BAD_COMMAND_LINE;
}

// One line, without its new line: skipped, or an entry; 0 or the exit code.
int ReadLine(const char *from, size_t length, int line, const char *name, ProfileEntry *entries, int *count,
             char *message, size_t size)
{
    size_t begin = 0, end = length;
    while (begin < end && IsSpace(from[begin])) ++begin;
    while (end > begin && IsSpace(from[end - 1])) --end;
    if (begin == end || from[begin] == '#') return 0;
    // The first '=' divides the line, so a later one belongs to the value.
    const char *equals = static_cast<const char *>(std::memchr(from + begin, '=', end - begin));
    if (!equals) return FailLine(message, size, name, line, "not key = value: ", from + begin, end - begin);
    // Offsets count from the line's start, not from begin. In " pitch = 4.5" the '=' is at 7,
    // keyEnd steps back from 7 to 6 and valueBegin moves from 8 to 9.
    size_t keyEnd = (size_t)(equals - from);
    while (keyEnd > begin && IsSpace(from[keyEnd - 1])) --keyEnd;
    size_t valueBegin = (size_t)(equals - from) + 1;
    while (valueBegin < end && IsSpace(from[valueBegin])) ++valueBegin;
    // The zeroed entry supplies the closing zeros of key and value, since the length checks below
    // leave at least one byte of each array uncopied.
    ProfileEntry entry = {};
    entry.line = line;
    const size_t keyLength = keyEnd - begin, valueLength = end - valueBegin;
    if (keyLength == 0) return FailLine(message, size, name, line, "no key before '=': ", from + begin, end - begin);
    if (keyLength >= sizeof entry.key)
        return FailLine(message, size, name, line, "unknown key ", from + begin, keyLength);
    std::memcpy(entry.key, from + begin, keyLength);
    if (!KnownKey(entry.key)) return FailLine(message, size, name, line, "unknown key ", from + begin, keyLength);
    // Refusing repeats also bounds the array: with nine known keys at most nine entries are
    // stored, within PROFILE_MAX_ENTRIES, so the append below has no check of its own.
    for (int i = 0; i < *count; ++i)
        if (std::strcmp(entries[i].key, entry.key) == 0) {
            char what[64];
            std::snprintf(what, sizeof what, "given twice (first on line %d): ", entries[i].line);
            return FailLine(message, size, name, line, what, entry.key, keyLength);
        }
    if (valueLength == 0) return FailLine(message, size, name, line, "no value for ", entry.key, keyLength);
    if (valueLength >= sizeof entry.value)
        return FailLine(message, size, name, line, "the value is too long for ", entry.key, keyLength);
    std::memcpy(entry.value, from + valueBegin, valueLength);
    entries[(*count)++] = entry;
    return 0;
}

// x in the fewest significant digits that read back as x.
void ShortestNumber(double x, char *text, size_t size)
{
    // Tries one digit more each time: 4.25 gives 4, then two digits, then 4.25, which reads back
    // equal. Seventeen digits are enough for every finite double.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(text, size, "%.*g", digits, x);
        if (std::strtod(text, nullptr) == x) return;
    }
}

} // namespace

int ReadProfileEntries(const char *text, size_t length, const char *name, ProfileEntry *entries, int *count,
                       char *message, size_t size)
{
    *count = 0;
    int line = 1;
    // With <= a last line without a new line is still read, and an empty text or one ending in a
    // new line gives one more empty line, which ReadLine skips.
    for (size_t start = 0; start <= length; ++line) {
        size_t stop = start;
        while (stop < length && text[stop] != '\n') ++stop;
        if (std::memchr(text + start, 0, stop - start))
            return FailLine(message, size, name, line, "is not text", "", 0);
        const int read = ReadLine(text + start, stop - start, line, name, entries, count, message, size);
        if (read) return read;
        start = stop + 1;
    }
    return 0;
}

void ProfileTextOf(const ComposeJob &job, char *text, size_t size)
{
    const ComposeSettings &s = job.settings;
    char pitch[32], slant[32], dpi[32];
    ShortestNumber(s.pitch, pitch, sizeof pitch);
    // A print job keeps its slant in a field of its own, but both kinds are saved under the one
    // key.
    ShortestNumber(s.print ? s.printSlant : s.slant, slant, sizeof slant);
    ShortestNumber(job.dpi, dpi, sizeof dpi);
    int n = std::snprintf(text, size,
                          "# zulcompose profile: the lens sheet and the display or printer it was tuned on\n"
                          "pitch = %s\nslant = %s\npos = %d\nsubpixels = %s\nviews = %d\nprint = %d\n",
                          pitch, slant, s.pos, s.bgr ? "bgr" : "rgb", s.viewNum, s.print);
    // n is the length snprintf wanted, not what fitted, so once it reaches size the text is full
    // and nothing more is appended.
    auto more = [&](const char *format, const char *value) {
        if (n >= 0 && (size_t)n < size) n += std::snprintf(text + n, size - (size_t)n, format, value);
    };
    char number[16];
    if (job.widthGiven) {
        std::snprintf(number, sizeof number, "%d", s.width);
        more("width = %s\n", number);
    }
    if (job.heightGiven) {
        std::snprintf(number, sizeof number, "%d", s.height);
        more("height = %s\n", number);
    }
    if (job.dpi > 0) more("dpi = %s\n", dpi);
}
