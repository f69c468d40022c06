// The console composer's command line.
#include "composer/console/cmdline.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

const char ComposeHelpText[] =
    "Usage: zulcompose PAIR OUT [options]\n"
    "       zulcompose --pitch-test OUT --from A --to B --step S [--width N] [--height N] [--views N]\n"
    "       zulcompose --help\n"
    "\n"
    "Composes a lenticular image from PAIR, a stereo pair (or a strip of N pictures side by\n"
    "side), and writes it to OUT in the format its extension names: .bmp, .jpg, .gif, .png\n"
    "or .tif.  Values not given are the composer's defaults.\n"
    "\n"
    "  --width N      output width in pixels (800)\n"
    "  --height N     output height in pixels (480)\n"
    "  --pictures N   pictures side by side in PAIR (2)\n"
    "  --views N      views under one lens pitch (2)\n"
    "  --pitch X      lens pitch in sub-pixel columns (17.33)\n"
    "  --reverse      read the views in reverse order\n"
    "  --pos N        shift the lens pattern by N sub-pixel columns (0)\n"
    "  --gap N        black guard band of N columns at the start of each view (0)\n"
    "  --aa           resample by area average instead of the nearest pixel\n"
    "  --lpi L --dpi D  lens sheet of L lines per inch printed at D dots per inch:\n"
    "                 pitch = 3 x D / L; D is recorded in OUT where its format can hold it\n"
    "\n"
    "  --pitch-test OUT  writes a calibration print instead: one band per pitch A, A + S, ...\n"
    "                 up to B, each a black/white target at its pitch labelled with it;\n"
    "                 print it, look through the sheet and read off the band that flips\n"
    "                 evenly.  Height defaults to 40 rows per band.\n"
    "\n"
    "Sizes are not bound by the screen: the composition goes row group by row group.\n"
    "Exit codes: 0 done, 1 bad command line, 2 PAIR cannot be read, 3 OUT cannot be\n"
    "written, 4 too large for this process.  On failure OUT is left as it was.\n";

namespace {

// A whole argument as an int; 0 read.
int ReadWholeInt(const wchar_t *text, int *value)
{
    if (!text || !*text || std::iswspace(*text)) return 1;
    wchar_t *end = nullptr;
    errno = 0;
    long long v = std::wcstoll(text, &end, 10);
    if (errno != 0 || *end != 0 || v < INT_MIN || v > INT_MAX) return 1;
    *value = (int)v;
    return 0;
}

// A whole argument as a finite double; 0 read.
int ReadWholeDouble(const wchar_t *text, double *value)
{
    if (!text || !*text || std::iswspace(*text)) return 1;
    wchar_t *end = nullptr;
    errno = 0;
    double v = std::wcstod(text, &end);
    if (*end != 0 || !std::isfinite(v)) return 1;
    *value = v;
    return 0;
}

// The argument for the message: ASCII kept, anything else as '?'.
void Shown(const wchar_t *text, char *out, size_t size)
{
    size_t n = 0;
    for (; text && *text && n + 1 < size && n < 60; ++text) out[n++] = *text >= 32 && *text < 127 ? (char)*text : '?';
    out[n] = 0;
}

int Fail(char *message, size_t size, const char *format, const wchar_t *argument)
{
    char shown[64];
    Shown(argument, shown, sizeof shown);
    std::snprintf(message, size, format, shown);
    return EXIT_BAD_COMMAND_LINE;
}

// Decimals needed to write x exactly enough, at most 6.
int DecimalsOf(double x)
{
    int p = 0;
    double scaled = std::fabs(x);
    while (p < 6 && std::fabs(scaled - std::round(scaled)) > 1e-7 * (scaled > 1 ? scaled : 1)) {
        scaled *= 10;
        ++p;
    }
    return p;
}

struct Seen {
    int width, height, pictures, views, pitch, lpi, dpi, from, to, step;
    int composeOnly;   // an option the pitch test does not take
    const wchar_t *composeOnlyName;
};

// Notes that option name was given: its own flag when it has one, and for an
// option of composing only, that one was given and which.
void NoteOption(Seen *seen, int *flag, int composeOnly, const wchar_t *name)
{
    if (flag) *flag = 1;
    if (composeOnly) {
        seen->composeOnly = 1;
        seen->composeOnlyName = name;
    }
}

} // namespace

int FormatOfFileName(const wchar_t *name)
{
    if (!name) return -1;
    const wchar_t *dot = std::wcsrchr(name, L'.');
    if (!dot) return -1;
    wchar_t ext[8];
    size_t n = 0;
    for (const wchar_t *p = dot; *p && n < 7; ++p) ext[n++] = (wchar_t)std::towlower(*p);
    ext[n] = 0;
    if (dot[n] != 0) return -1;
    struct { const wchar_t *ext; int format; } table[] = {
        {L".bmp", ZUL_FORMAT_BMP}, {L".jpg", ZUL_FORMAT_JPEG}, {L".jpeg", ZUL_FORMAT_JPEG}, {L".gif", ZUL_FORMAT_GIF},
        {L".png", ZUL_FORMAT_PNG}, {L".tif", ZUL_FORMAT_TIFF}, {L".tiff", ZUL_FORMAT_TIFF},
    };
    for (const auto &t : table)
        if (std::wcscmp(ext, t.ext) == 0) return t.format;
    return -1;
}

double PitchTestPitch(const ComposeJob &job, int band) { return job.from + band * job.step; }

void PitchTestLabel(const ComposeJob &job, int band, char *text, size_t size)
{
    int decimals = DecimalsOf(job.from);
    int byStep = DecimalsOf(job.step);
    if (byStep > decimals) decimals = byStep;
    std::snprintf(text, size, "%.*f", decimals, PitchTestPitch(job, band));
}

int ParseComposeCommandLine(int argc, const wchar_t *const *argv, ComposeJob *job, char *message, size_t size)
{
    ComposeJob j;
    j.kind = JOB_COMPOSE;
    j.input = j.output = nullptr;
    j.format = -1;
    j.settings = {17.33, 800, 480, 2, 2, 0, 0, 0, 0, 0};
    j.dpi = 0;
    j.from = j.to = j.step = 0;
    j.bands = 0;
    Seen seen = {};
    double lpi = 0;
    const wchar_t *positional[2] = {nullptr, nullptr};
    int positionals = 0;
    message[0] = 0;

    for (int i = 0; i < argc; ++i) {
        const wchar_t *a = argv[i];
        const wchar_t *value = i + 1 < argc ? argv[i + 1] : nullptr;
        struct IntOption { const wchar_t *name; int *target; int *seen; int minimum; int composeOnly; } ints[] = {
            {L"--width", &j.settings.width, &seen.width, 1, 0},
            {L"--height", &j.settings.height, &seen.height, 1, 0},
            {L"--pictures", &j.settings.picNum, &seen.pictures, 1, 1},
            {L"--views", &j.settings.viewNum, &seen.views, 1, 0},
            {L"--gap", &j.settings.gap, nullptr, 0, 1},
            {L"--pos", &j.settings.pos, nullptr, INT_MIN, 1},
        };
        struct DoubleOption { const wchar_t *name; double *target; int *seen; int composeOnly; } doubles[] = {
            {L"--pitch", &j.settings.pitch, &seen.pitch, 1}, {L"--lpi", &lpi, &seen.lpi, 1},
            {L"--dpi", &j.dpi, &seen.dpi, 1},               {L"--from", &j.from, &seen.from, 0},
            {L"--to", &j.to, &seen.to, 0},                   {L"--step", &j.step, &seen.step, 0},
        };
        int handled = 0;
        if (std::wcscmp(a, L"--help") == 0 || std::wcscmp(a, L"-h") == 0 || std::wcscmp(a, L"/?") == 0) {
            job->kind = JOB_HELP;
            return 0;
        }
        if (std::wcscmp(a, L"--reverse") == 0 || std::wcscmp(a, L"--aa") == 0) {
            if (a[2] == L'r') j.settings.reverse = 1;
            else j.settings.aa = 1;
            NoteOption(&seen, nullptr, 1, a);
            continue;
        }
        if (std::wcscmp(a, L"--pitch-test") == 0) {
            if (j.kind == JOB_PITCH_TEST) return Fail(message, size, "zulcompose: %s given twice", a);
            if (!value) return Fail(message, size, "zulcompose: %s needs the output file", a);
            j.kind = JOB_PITCH_TEST;
            j.output = value;
            ++i;
            continue;
        }
        for (const IntOption &o : ints) {
            if (std::wcscmp(a, o.name) != 0) continue;
            if (!value) return Fail(message, size, "zulcompose: %s needs a value", a);
            int v;
            if (ReadWholeInt(value, &v)) return Fail(message, size, "zulcompose: %s is not a whole number", value);
            if (v < o.minimum) {
                char shown[64];
                Shown(a, shown, sizeof shown);
                std::snprintf(message, size, "zulcompose: %s must be %s, not %d", shown,
                              o.minimum > 0 ? "positive" : "0 or more", v);
                return EXIT_BAD_COMMAND_LINE;
            }
            *o.target = v;
            NoteOption(&seen, o.seen, o.composeOnly, o.name);
            handled = 1;
            ++i;
            break;
        }
        if (handled) continue;
        for (const DoubleOption &o : doubles) {
            if (std::wcscmp(a, o.name) != 0) continue;
            if (!value) return Fail(message, size, "zulcompose: %s needs a value", a);
            double v;
            if (ReadWholeDouble(value, &v)) return Fail(message, size, "zulcompose: %s is not a number", value);
            if (!(v > 0)) {
                char shown[64], number[64];
                Shown(a, shown, sizeof shown);
                Shown(value, number, sizeof number);
                std::snprintf(message, size, "zulcompose: %s must be positive, not %s", shown, number);
                return EXIT_BAD_COMMAND_LINE;
            }
            *o.target = v;
            NoteOption(&seen, o.seen, o.composeOnly, o.name);
            handled = 1;
            ++i;
            break;
        }
        if (handled) continue;
        if (a[0] == L'-' && a[1] != 0) return Fail(message, size, "zulcompose: unknown option %s (see --help)", a);
        if (positionals == 2) return Fail(message, size, "zulcompose: unexpected argument %s", a);
        positional[positionals++] = a;
    }

    if (j.kind == JOB_PITCH_TEST) {
        if (positionals > 0) return Fail(message, size, "zulcompose: unexpected argument %s", positional[0]);
        if (seen.composeOnly)
            return Fail(message, size, "zulcompose: %s is not an option of --pitch-test", seen.composeOnlyName);
        if (!seen.from || !seen.to || !seen.step) {
            std::snprintf(message, size, "zulcompose: --pitch-test needs --from, --to and --step");
            return EXIT_BAD_COMMAND_LINE;
        }
        if (j.from > j.to) {
            std::snprintf(message, size, "zulcompose: --from must not be above --to");
            return EXIT_BAD_COMMAND_LINE;
        }
        double count = std::floor((j.to - j.from) / j.step + 1e-9) + 1;
        if (!(count <= PITCH_TEST_MAX_BANDS)) {
            std::snprintf(message, size, "zulcompose: more than %d bands from --from, --to and --step",
                          PITCH_TEST_MAX_BANDS);
            return EXIT_BAD_COMMAND_LINE;
        }
        j.bands = (int)count;
        if (!seen.height) {
            long long rows = 40LL * j.bands;
            j.settings.height = (int)rows;
        }
        if (j.settings.height / j.bands < PITCH_TEST_BAND_ROWS) {
            std::snprintf(message, size, "zulcompose: a height of %d leaves fewer than %d rows for each of %d bands",
                          j.settings.height, PITCH_TEST_BAND_ROWS, j.bands);
            return EXIT_BAD_COMMAND_LINE;
        }
    } else {
        if (seen.from || seen.to || seen.step) {
            std::snprintf(message, size, "zulcompose: --from, --to and --step go with --pitch-test");
            return EXIT_BAD_COMMAND_LINE;
        }
        if (positionals < 2) {
            std::snprintf(message, size, "zulcompose: needs PAIR and OUT (see --help)");
            return EXIT_BAD_COMMAND_LINE;
        }
        j.input = positional[0];
        j.output = positional[1];
        if (seen.lpi != seen.dpi) {
            std::snprintf(message, size, "zulcompose: --lpi and --dpi go together");
            return EXIT_BAD_COMMAND_LINE;
        }
        if (seen.lpi && seen.pitch) {
            std::snprintf(message, size, "zulcompose: give --pitch or --lpi with --dpi, not both");
            return EXIT_BAD_COMMAND_LINE;
        }
        if (seen.lpi) j.settings.pitch = 3.0 * j.dpi / lpi;
        if (!std::isfinite(j.settings.pitch) || !(j.settings.pitch > 0)) {
            std::snprintf(message, size, "zulcompose: --lpi and --dpi give no usable pitch");
            return EXIT_BAD_COMMAND_LINE;
        }
    }
    j.format = FormatOfFileName(j.output);
    if (j.format < 0)
        return Fail(message, size, "zulcompose: %s must end in .bmp, .jpg, .gif, .png or .tif", j.output);
    if (j.settings.width > COMPOSER_STREAM_MAX_WIDTH || j.settings.height > COMPOSER_STREAM_MAX_HEIGHT) {
        std::snprintf(message, size, "zulcompose: %d x %d is larger than the %d x %d the composer takes",
                      j.settings.width, j.settings.height, COMPOSER_STREAM_MAX_WIDTH, COMPOSER_STREAM_MAX_HEIGHT);
        return EXIT_TOO_LARGE;
    }
    *job = j;
    return 0;
}
