// The console composer's command line.
#include "composer/console/cmdline.h"

#include "composer/console/formats.h"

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
    "       zulcompose PICTURE1 PICTURE2 [PICTURE3 ...] OUT [options]\n"
    "       zulcompose PAIR OUT --synthesize N [options]\n"
    "       zulcompose PICTURE OUT --synthesize N --depth FILE --disparity MIN:MAX [options]\n"
    "       zulcompose --pitch-test OUT --from A --to B --step S [options]\n"
    "       zulcompose --help | --version\n"
    "\n"
    "Composes a lenticular image from PAIR, a stereo pair (or a strip of N pictures side by\n"
    "side), or from pictures given as separate files in view order (all of one size; their\n"
    "number is the number of pictures), and writes it to OUT in the format its extension\n"
    "names: {formats}.  Either way at most 256 pictures.  Values not\n"
    "given are the composer's defaults.\n"
    "Options take their value as --option value or --option=value.\n"
    "\n"
    "  --width N      output width in pixels (800)\n"
    "  --height N     output height in pixels (480); either alone keeps the picture's\n"
    "                 aspect ratio, the other rounded\n"
    "  --pictures N   pictures side by side in PAIR (2; 1 to 256)\n"
    "  --views N      views under one lens pitch (2)\n"
    "  --pitch X      lens pitch in sub-pixel columns, or pixels with --print (17.33)\n"
    "  --print        print mode: vertical lenses over whole pixels, column by column,\n"
    "                 every picture resampled to the output size\n"
    "  --slant S      lean of the lens in sub-pixel columns per row, to the right; negative\n"
    "                 leans left, 0 is a vertical lens; a number or a fraction such as 1/3\n"
    "                 (1; with --print in pixels per row, 0); -100 to 100\n"
    "  --subpixels rgb|bgr  the panel's sub-pixels from left to right (rgb); with bgr blue\n"
    "                 is the left one\n"
    "  --reverse      read the views in reverse order\n"
    "  --pos N        shift the lens pattern by N columns (0)\n"
    "  --gap N        black guard band of N columns at the start of each view (0)\n"
    "  --aa           resample by area average instead of the nearest pixel\n"
    "  --lpi L --dpi D  lens sheet of L lines per inch printed at D dots per inch:\n"
    "                 pitch = 3 x D / L (D / L with --print)\n"
    "  --dpi D        resolution recorded in OUT where its format can hold it (1 to 100000)\n"
    "  --threads N    threads that compose (1 to 64; the cores it may run on); the output is\n"
    "                 the same for any number\n"
    "  --quality Q    JPEG quality 0 to 100 (100)\n"
    "  --compress     TIFF rows deflated\n"
    "  --progress     a progress line on standard error (shown anyway on a terminal when\n"
    "                 the print takes more than a second)\n"
    "  --quiet        no summary line at the end\n"
    "\n"
    "  --synthesize N  makes N views (2 to 256) from PAIR, a stereo pair (one file of the two\n"
    "                 side by side, or two files, left first), and composes them as N\n"
    "                 pictures (--views is N unless given): the disparity is found from the\n"
    "                 pair, and view k shows the scene from k / (N - 1) of the way from the\n"
    "                 left camera to the right one (view 0 is the left picture).\n"
    "                 as in: zulcompose pair.jpg print.png --synthesize 12\n"
    "  --baseline S   the views span S times the cameras' distance about their middle (1;\n"
    "                 1.5 reaches a quarter beyond each camera, 0.5 halves the depth)\n"
    "  --disparity MIN:MAX  the disparities to search the pair for (found from it unless\n"
    "                 given), or those of --depth's black and white\n"
    "  --depth FILE   one PICTURE and its depth map instead of a pair: FILE is 8- or 16-bit\n"
    "                 grey of the picture's size, white near, scaled to --disparity (the\n"
    "                 disparity between views 0 and N - 1); the picture is the middle view\n"
    "  --depth-near black  black is near in FILE (white is far)\n"
    "  --save-depth FILE  writes the disparity of the left picture (of PICTURE with --depth)\n"
    "                 as a 16-bit grey PNG in 1/256 pixel (read back with --depth FILE\n"
    "                 --disparity 0:255.99609375)\n"
    "  --save-views PATTERN  writes each view to a file named by PATTERN with its number\n"
    "                 for %d (%02d: two digits; %% for a %), as v%02d.png; the format from\n"
    "                 its extension\n"
    "\n"
    "  --pitch-test OUT  writes a calibration print instead: one band per pitch A, A + S, ...\n"
    "                 up to B, each a black/white target at its pitch labelled with it (and\n"
    "                 with its lines per inch when --dpi is given); print it, look through\n"
    "                 the sheet and read off the band that flips evenly.  Height defaults to\n"
    "                 40 rows per band.  Takes --width, --height, --views, --print, --dpi and\n"
    "                 the output options.\n"
    "\n"
    "Sizes are not bound by the screen: the composition goes band by band to OUT (BMP, TIFF\n"
    "and PNG are written as the rows come; JPEG and GIF are held whole).  A summary line\n"
    "goes to standard output; warnings (views left black, pictures not shown, a gap that\n"
    "leaves view runs of one column, a pitch below one column per view, which the sheet\n"
    "cannot have) to standard error, with exit code 0.\n"
    "Exit codes: 0 done, 1 bad command line, 2 PAIR cannot be read, 3 OUT cannot be\n"
    "written, 4 too large for this process.  On failure OUT is left as it was.\n";

const char ComposeVersionText[] = "zulcompose " ZUL_VERSION "\n";

namespace {

// Results of reading a number.
enum { NUMBER_READ = 0, NUMBER_BAD = 1, NUMBER_OUT_OF_RANGE = 2 };

// A whole argument as an int.
int ReadWholeInt(const wchar_t *text, int *value)
{
    if (!text || !*text || std::iswspace(*text)) return NUMBER_BAD;
    wchar_t *end = nullptr;
    errno = 0;
    long long v = std::wcstoll(text, &end, 10);
    if (*end != 0 || end == text) return NUMBER_BAD;
    if (errno != 0 || v < INT_MIN || v > INT_MAX) return NUMBER_OUT_OF_RANGE;
    *value = (int)v;
    return NUMBER_READ;
}

// A whole argument as a finite double.
int ReadWholeDouble(const wchar_t *text, double *value)
{
    if (!text || !*text || std::iswspace(*text)) return NUMBER_BAD;
    wchar_t *end = nullptr;
    errno = 0;
    double v = std::wcstod(text, &end);
    if (*end != 0 || end == text || std::isnan(v)) return NUMBER_BAD;
    if (!std::isfinite(v) || (errno == ERANGE && std::fabs(v) > 1.0)) return NUMBER_OUT_OF_RANGE;
    *value = v;
    return NUMBER_READ;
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

// "zulcompose: OPTION: VALUE detail" for a value that cannot be taken.
int FailValue(char *message, size_t size, const wchar_t *option, const wchar_t *value, const char *detail)
{
    char name[64], shown[64];
    Shown(option, name, sizeof name);
    Shown(value, shown, sizeof shown);
    std::snprintf(message, size, "zulcompose: %s: %s %s", name, shown, detail);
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

// A slant: a number, or a fraction A/B of two ("1/3"), any sign, at most
// COMPOSER_MAX_SLANT either way; 0 or the exit code with its message.
int TakeSlant(const wchar_t *option, const wchar_t *value, double *slant, char *message, size_t size)
{
    double v = 0, below = 1;
    const wchar_t *slash = value ? std::wcschr(value, L'/') : nullptr;
    int read = NUMBER_BAD;
    if (slash && slash - value < 60) {
        wchar_t above[64];
        std::wcsncpy(above, value, (size_t)(slash - value));
        above[slash - value] = 0;
        read = ReadWholeDouble(above, &v);
        const int second = ReadWholeDouble(slash + 1, &below);
        if (read == NUMBER_READ) read = second;
        if (read == NUMBER_READ && below == 0) read = NUMBER_BAD;
    } else if (!slash) {
        read = ReadWholeDouble(value, &v);
    }
    if (read == NUMBER_BAD) return FailValue(message, size, option, value, "is not a number or a fraction");
    v /= below;
    if (read == NUMBER_OUT_OF_RANGE || !(std::fabs(v) <= COMPOSER_MAX_SLANT)) {
        char range[64];
        std::snprintf(range, sizeof range, "is out of range (%d to %d)", -COMPOSER_MAX_SLANT, COMPOSER_MAX_SLANT);
        return FailValue(message, size, option, value, range);
    }
    *slant = v;
    return 0;
}

// The sub-pixel order: "rgb" 0, "bgr" 1, any case.
int TakeSubpixels(const wchar_t *option, const wchar_t *value, int *bgr, char *message, size_t size)
{
    wchar_t lower[8] = {};
    for (size_t n = 0; value && value[n] && n < 7; ++n) lower[n] = (wchar_t)std::towlower(value[n]);
    if (value && std::wcslen(value) == 3 && std::wcscmp(lower, L"rgb") == 0) *bgr = 0;
    else if (value && std::wcslen(value) == 3 && std::wcscmp(lower, L"bgr") == 0) *bgr = 1;
    else return FailValue(message, size, option, value, "is not rgb or bgr");
    return 0;
}

// What the command line gave, for the checks after it is read.
struct Seen {
    int pictures, pitch, lpi, dpi, from, to, step, compress, views;
    const wchar_t *composeOnly;   // an option the pitch test does not take
};

struct IntOption {
    const wchar_t *name;
    int *target;
    int *seen;
    int minimum, maximum;   // maximum INT_MAX: "must be positive / 0 or more" below the minimum
    int composeOnly;
};

struct DoubleOption {
    const wchar_t *name;
    double *target;
    int *seen;
    double minimum, maximum;   // maximum 0: any positive value
    int composeOnly;
};

struct FlagOption {
    const wchar_t *name;
    int *target;
    int composeOnly;
};

// Reads an int option's value; 0, or the exit code with its message.
int TakeInt(const IntOption &o, const wchar_t *value, char *message, size_t size)
{
    int v = 0;
    const int read = ReadWholeInt(value, &v);
    if (read == NUMBER_BAD) return FailValue(message, size, o.name, value, "is not a whole number");
    if (read == NUMBER_OUT_OF_RANGE) return FailValue(message, size, o.name, value, "is out of range");
    if (o.maximum != INT_MAX && (v < o.minimum || v > o.maximum)) {
        char range[64];
        std::snprintf(range, sizeof range, "is out of range (%d to %d)", o.minimum, o.maximum);
        return FailValue(message, size, o.name, value, range);
    }
    if (v < o.minimum) {
        char shown[64];
        Shown(o.name, shown, sizeof shown);
        std::snprintf(message, size, "zulcompose: %s must be %s, not %d", shown,
                      o.minimum > 0 ? "positive" : "0 or more", v);
        return EXIT_BAD_COMMAND_LINE;
    }
    *o.target = v;
    return 0;
}

int TakeDouble(const DoubleOption &o, const wchar_t *value, char *message, size_t size)
{
    double v = 0;
    const int read = ReadWholeDouble(value, &v);
    if (read == NUMBER_BAD) return FailValue(message, size, o.name, value, "is not a number");
    if (read == NUMBER_OUT_OF_RANGE) return FailValue(message, size, o.name, value, "is out of range");
    if (o.maximum > 0 && !(v >= o.minimum && v <= o.maximum)) {
        char range[64];
        std::snprintf(range, sizeof range, "is out of range (%g to %g)", o.minimum, o.maximum);
        return FailValue(message, size, o.name, value, range);
    }
    if (!(v > 0)) {
        char shown[64], number[64];
        Shown(o.name, shown, sizeof shown);
        Shown(value, number, sizeof number);
        std::snprintf(message, size, "zulcompose: %s must be positive, not %s", shown, number);
        return EXIT_BAD_COMMAND_LINE;
    }
    *o.target = v;
    return 0;
}

// The size check of a composition or pitch test; 0 or EXIT_TOO_LARGE.
int CheckSize(const ComposeSettings &s, char *message, size_t size)
{
    if (s.width <= COMPOSER_STREAM_MAX_WIDTH && s.height <= COMPOSER_STREAM_MAX_HEIGHT) return 0;
    std::snprintf(message, size, "zulcompose: %d x %d is larger than the %d x %d the composer takes", s.width,
                  s.height, COMPOSER_STREAM_MAX_WIDTH, COMPOSER_STREAM_MAX_HEIGHT);
    return EXIT_TOO_LARGE;
}

// The checks of a pitch test after the arguments are read.
int FinishPitchTest(ComposeJob &j, const Seen &seen, int positionals, const wchar_t *first, char *message,
                    size_t size)
{
    if (positionals > 0) return Fail(message, size, "zulcompose: unexpected argument %s", first);
    if (seen.composeOnly)
        return Fail(message, size, "zulcompose: %s is not an option of --pitch-test", seen.composeOnly);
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
    if (!j.heightGiven) j.settings.height = 40 * j.bands;
    if (j.settings.height / j.bands < PITCH_TEST_BAND_ROWS) {
        std::snprintf(message, size, "zulcompose: a height of %d leaves fewer than %d rows for each of %d bands",
                      j.settings.height, PITCH_TEST_BAND_ROWS, j.bands);
        return EXIT_BAD_COMMAND_LINE;
    }
    return 0;
}

// The checks of a composition after the arguments are read: the files and
// the pitch.
int FinishComposition(ComposeJob &j, const Seen &seen, const wchar_t *const *positional, int positionals,
                      char *message, size_t size)
{
    if (seen.from || seen.to || seen.step) {
        std::snprintf(message, size, "zulcompose: --from, --to and --step go with --pitch-test");
        return EXIT_BAD_COMMAND_LINE;
    }
    if (positionals < 2) {
        std::snprintf(message, size, "zulcompose: needs PAIR and OUT (see --help)");
        return EXIT_BAD_COMMAND_LINE;
    }
    j.inputCount = positionals - 1;
    for (int i = 0; i < j.inputCount; ++i) j.inputs[i] = positional[i];
    j.output = positional[positionals - 1];
    if (j.inputCount > 1) {
        if (seen.pictures) {
            std::snprintf(message, size, "zulcompose: --pictures goes with one strip, not with %d picture files",
                          j.inputCount);
            return EXIT_BAD_COMMAND_LINE;
        }
        j.settings.picNum = j.inputCount;
    }
    if (j.settings.picNum > MAX_PICTURES) {
        std::snprintf(message, size, "zulcompose: more than the %d pictures a composition may have (--pictures %d)",
                      MAX_PICTURES, j.settings.picNum);
        return EXIT_BAD_COMMAND_LINE;
    }
    if (seen.lpi && !seen.dpi) {
        std::snprintf(message, size, "zulcompose: --lpi and --dpi go together");
        return EXIT_BAD_COMMAND_LINE;
    }
    if (seen.lpi && seen.pitch) {
        std::snprintf(message, size, "zulcompose: give --pitch or --lpi with --dpi, not both");
        return EXIT_BAD_COMMAND_LINE;
    }
    if (seen.lpi) j.settings.pitch = (j.settings.print ? 1.0 : 3.0) * j.dpi / j.lpi;
    if (!std::isfinite(j.settings.pitch) || !(j.settings.pitch > 0)) {
        std::snprintf(message, size, "zulcompose: --lpi and --dpi give no usable pitch");
        return EXIT_BAD_COMMAND_LINE;
    }
    j.synthesis.viewsGiven = seen.views;
    return FinishSynthesis(j, seen.pictures, message, size);
}

// Lines per inch of a lens of `pitch` columns at `dpi` dots per inch.
double LinesPerInch(const ComposeJob &job, double pitch) { return (job.settings.print ? 1.0 : 3.0) * job.dpi / pitch; }

} // namespace

void ShownArgument(const wchar_t *text, char *out, size_t size) { Shown(text, out, size); }

int RefuseOptionValue(char *message, size_t size, const wchar_t *option, const wchar_t *value, const char *detail)
{
    return FailValue(message, size, option, value, detail);
}

int FormatOfFileName(const wchar_t *name)
{
    const OutputFormat *f = OutputFormatOfFileName(name);
    return f ? f->format : -1;
}

// The first extension of the format --compress applies to.
static void CompressibleExtension(char *text, size_t size)
{
    text[0] = 0;
    for (int i = 0; i < OutputFormatCount; i++)
        if (OutputFormats[i].compressible) {
            FormatExtension(OutputFormats[i], text, size);
            return;
        }
}

void PrintComposeHelp(FILE *out)
{
    static const char marker[] = "{formats}";
    const char *at = std::strstr(ComposeHelpText, marker);
    char formats[80];
    ListOutputExtensions(formats, sizeof formats);
    std::fwrite(ComposeHelpText, 1, (size_t)(at - ComposeHelpText), out);
    std::fputs(formats, out);
    std::fputs(at + sizeof marker - 1, out);
}

double PitchTestPitch(const ComposeJob &job, int band) { return job.from + band * job.step; }

void PitchTestLabel(const ComposeJob &job, int band, char *text, size_t size)
{
    int decimals = DecimalsOf(job.from);
    int byStep = DecimalsOf(job.step);
    if (byStep > decimals) decimals = byStep;
    const double pitch = PitchTestPitch(job, band);
    if (job.dpi > 0) std::snprintf(text, size, "%.*f %.1f lpi", decimals, pitch, LinesPerInch(job, pitch));
    else std::snprintf(text, size, "%.*f", decimals, pitch);
}

int ParseComposeCommandLine(int argc, const wchar_t *const *argv, ComposeJob *job, char *message, size_t size)
{
    ComposeJob j = ComposeJob();
    j.kind = JOB_COMPOSE;
    j.format = -1;
    j.settings = {17.33, 800, 480, 2, 2, 0, 0, 0, 0, 0};
    j.quality = 100;
    j.synthesis.baseline = 1.0;
    Seen seen = {};
    const wchar_t *positional[MAX_PICTURES + 1] = {};
    int positionals = 0;
    message[0] = 0;

    const IntOption ints[] = {
        {L"--width", &j.settings.width, &j.widthGiven, 1, INT_MAX, 0},
        {L"--height", &j.settings.height, &j.heightGiven, 1, INT_MAX, 0},
        {L"--pictures", &j.settings.picNum, &seen.pictures, 1, INT_MAX, 1},
        {L"--views", &j.settings.viewNum, &seen.views, 1, INT_MAX, 0},
        {L"--gap", &j.settings.gap, nullptr, 0, INT_MAX, 1},
        {L"--pos", &j.settings.pos, nullptr, INT_MIN, INT_MAX, 1},
        {L"--threads", &j.threads, nullptr, 1, MAX_THREADS, 0},
        {L"--quality", &j.quality, nullptr, 0, 100, 0},
    };
    const DoubleOption doubles[] = {
        {L"--pitch", &j.settings.pitch, &seen.pitch, 0, 0, 1}, {L"--lpi", &j.lpi, &seen.lpi, 0, 0, 1},
        {L"--dpi", &j.dpi, &seen.dpi, MIN_DPI, MAX_DPI, 0},    {L"--from", &j.from, &seen.from, 0, 0, 0},
        {L"--to", &j.to, &seen.to, 0, 0, 0},                   {L"--step", &j.step, &seen.step, 0, 0, 0},
    };
    const FlagOption flags[] = {
        {L"--reverse", &j.settings.reverse, 1}, {L"--aa", &j.settings.aa, 1}, {L"--print", &j.settings.print, 0},
        {L"--compress", &j.compress, 0},        {L"--quiet", &j.quiet, 0},    {L"--progress", &j.progress, 0},
    };

    for (int i = 0; i < argc; ++i) {
        const wchar_t *a = argv[i];
        if (std::wcscmp(a, L"--help") == 0 || std::wcscmp(a, L"-h") == 0 || std::wcscmp(a, L"/?") == 0) {
            job->kind = JOB_HELP;
            return 0;
        }
        if (std::wcscmp(a, L"--version") == 0) {
            job->kind = JOB_VERSION;
            return 0;
        }
        // --option=value: the name up to '=', the value after it.
        wchar_t name[40];
        const wchar_t *inlineValue = nullptr;
        const wchar_t *equals = a[0] == L'-' && a[1] == L'-' ? std::wcschr(a, L'=') : nullptr;
        if (equals && equals - a < 39) {
            std::wcsncpy(name, a, (size_t)(equals - a));
            name[equals - a] = 0;
            inlineValue = equals + 1;
        } else {
            std::wcsncpy(name, a, 39);
            name[39] = 0;
        }
        const wchar_t *value = inlineValue ? inlineValue : i + 1 < argc ? argv[i + 1] : nullptr;
        const int step = inlineValue ? 0 : 1;   // arguments the value takes

        const FlagOption *flag = nullptr;
        for (const FlagOption &o : flags)
            if (std::wcscmp(name, o.name) == 0) flag = &o;
        if (flag) {
            if (inlineValue) return Fail(message, size, "zulcompose: %s takes no value", flag->name);
            *flag->target = 1;
            if (flag->composeOnly) seen.composeOnly = flag->name;
            if (flag->target == &j.compress) seen.compress = 1;
            continue;
        }
        const int isSlant = std::wcscmp(name, L"--slant") == 0;
        if (isSlant || std::wcscmp(name, L"--subpixels") == 0) {
            if (!value || !*value) return Fail(message, size, "zulcompose: %s needs a value", name);
            const int taken = isSlant ? TakeSlant(name, value, &j.slant, message, size)
                                      : TakeSubpixels(name, value, &j.settings.bgr, message, size);
            if (taken) return taken;
            j.slantGiven |= isSlant;
            i += step;
            continue;
        }
        if (std::wcscmp(name, L"--pitch-test") == 0) {
            if (j.kind == JOB_PITCH_TEST) return Fail(message, size, "zulcompose: %s given twice", name);
            if (!value) return Fail(message, size, "zulcompose: %s needs the output file", name);
            j.kind = JOB_PITCH_TEST;
            j.output = value;
            i += step;
            continue;
        }
        const IntOption *intOption = nullptr;
        for (const IntOption &o : ints)
            if (std::wcscmp(name, o.name) == 0) intOption = &o;
        const DoubleOption *doubleOption = nullptr;
        for (const DoubleOption &o : doubles)
            if (std::wcscmp(name, o.name) == 0) doubleOption = &o;
        if (intOption || doubleOption) {
            if (!value || !*value) return Fail(message, size, "zulcompose: %s needs a value", name);
            int taken = intOption ? TakeInt(*intOption, value, message, size)
                                  : TakeDouble(*doubleOption, value, message, size);
            if (taken) return taken;
            int *given = intOption ? intOption->seen : doubleOption->seen;
            if (given) *given = 1;
            if (intOption ? intOption->composeOnly : doubleOption->composeOnly)
                seen.composeOnly = intOption ? intOption->name : doubleOption->name;
            i += step;
            continue;
        }
        int taken = 0;
        const wchar_t *which = nullptr;
        const int synthesis = TakeSynthesisOption(name, value, &j.synthesis, &taken, &which, message, size);
        if (synthesis) return synthesis;
        if (taken) {
            seen.composeOnly = which;
            i += step;
            continue;
        }
        if (a[0] == L'-' && a[1] != 0) return Fail(message, size, "zulcompose: unknown option %s (see --help)", a);
        if (positionals == MAX_PICTURES + 1) {
            std::snprintf(message, size, "zulcompose: %d or more picture files: more than the %d pictures a "
                          "composition may have", MAX_PICTURES + 1, MAX_PICTURES);
            return EXIT_BAD_COMMAND_LINE;
        }
        positional[positionals++] = a;
    }

    // The slant's unit follows the mode: sub-pixels per row (1 unless
    // given), or pixels per row with --print (0 unless given).
    if (j.settings.print) j.settings.printSlant = j.slantGiven ? j.slant : 0.0;
    else j.settings.slant = j.slantGiven ? j.slant : 1.0;
    const int finished = j.kind == JOB_PITCH_TEST ? FinishPitchTest(j, seen, positionals, positional[0], message, size)
                                                   : FinishComposition(j, seen, positional, positionals, message, size);
    if (finished) return finished;
    const OutputFormat *format = OutputFormatOfFileName(j.output);
    if (!format) {
        char shown[64], formats[80];
        Shown(j.output, shown, sizeof shown);
        ListOutputExtensions(formats, sizeof formats);
        std::snprintf(message, size, "zulcompose: %s must end in %s", shown, formats);
        return EXIT_BAD_COMMAND_LINE;
    }
    j.format = format->format;
    if (seen.compress && !format->compressible) {
        char extension[8];
        CompressibleExtension(extension, sizeof extension);
        std::snprintf(message, size, "zulcompose: --compress goes with a %s OUT", extension);
        return EXIT_BAD_COMMAND_LINE;
    }
    const int sized = CheckSize(j.settings, message, size);
    if (sized) return sized;
    *job = j;
    return 0;
}

int KeepAspectRatio(ComposeJob *job, int pictureWidth, int pictureHeight, char *message, size_t size)
{
    ComposeSettings &s = job->settings;
    if (job->widthGiven == job->heightGiven || pictureWidth < 1 || pictureHeight < 1) return 0;
    if (job->widthGiven) {
        const double h = std::floor((double)s.width * pictureHeight / pictureWidth + 0.5);
        s.height = h < 1 ? 1 : h > COMPOSER_STREAM_MAX_HEIGHT ? COMPOSER_STREAM_MAX_HEIGHT + 1 : (int)h;
    } else {
        const double w = std::floor((double)s.height * pictureWidth / pictureHeight + 0.5);
        s.width = w < 1 ? 1 : w > COMPOSER_STREAM_MAX_WIDTH ? COMPOSER_STREAM_MAX_WIDTH + 1 : (int)w;
    }
    return CheckSize(s, message, size);
}

int ComposeWarnings(const ComposeJob &job, char (*lines)[160], int capacity)
{
    const ComposeSettings &s = job.settings;
    const char *unit = s.print ? "pixels" : "sub-pixels";
    const char *views = s.viewNum == 1 ? "view" : "views";
    int n = 0;
    if (job.kind == JOB_PITCH_TEST) {
        // The bands below one column per view print with the period of the
        // view count, not the pitch of their label.
        int below = 0;
        while (below < job.bands && PrintedPeriod(s, PitchTestPitch(job, below)) != PitchTestPitch(job, below)) ++below;
        if (below > 0 && n < capacity)
            std::snprintf(lines[n++], 160,
                          "zulcompose: warning: %d of %d bands are below one column per view (%d %s): they print "
                          "with a period of %d %s",
                          below, job.bands, s.viewNum, views, s.viewNum, unit);
        return n;
    }
    if (job.kind != JOB_COMPOSE) return 0;
    auto range = [](const char *what, int first, int last, char *text, size_t size) {
        if (first == last) std::snprintf(text, size, "%s %d", what, first);
        else std::snprintf(text, size, "%ss %d to %d", what, first, last);
    };
    char which[64];
    if (s.viewNum > s.picNum && n < capacity) {
        range("view", s.picNum, s.viewNum - 1, which, sizeof which);
        std::snprintf(lines[n++], 160, "zulcompose: warning: %d views of %d pictures: %s black", s.viewNum, s.picNum,
                      which);
    }
    if (s.picNum > s.viewNum && n < capacity) {
        range("picture", s.viewNum, s.picNum - 1, which, sizeof which);
        std::snprintf(lines[n++], 160, "zulcompose: warning: %d pictures under %d views: %s not shown", s.picNum,
                      s.viewNum, which);
    }
    // A run of a view is floor(dt) or more columns (one when dt < 1); the gap
    // blanks all but at least the run's last column, so from floor(dt) - 1 on
    // the shortest runs keep that column alone.  In doubles: no gap overflows.
    const double dt = s.pitch / s.viewNum;
    if (s.gap > 0 && (double)s.gap + 1 >= std::floor(dt) && n < capacity)
        std::snprintf(lines[n++], 160,
                      "zulcompose: warning: a gap of %d leaves view runs of 1 column (a view is %.10g columns wide)",
                      s.gap, dt);
    const double period = PrintedPeriod(s, s.pitch);
    if (period != s.pitch && n < capacity) {
        char lpi[80] = "";
        if (job.dpi > 0)
            std::snprintf(lpi, sizeof lpi, " (%.10g lpi at %.10g dpi)", LinesPerInch(job, period), job.dpi);
        std::snprintf(lines[n++], 160,
                      "zulcompose: warning: pitch %.10g %s, below one column per view (%d %s): the sheet's "
                      "period is %.10g %s%s",
                      s.pitch, unit, s.viewNum, views, period, unit, lpi);
    }
    return n;
}

void SummaryLine(const ComposeJob &job, double seconds, char *text, size_t size)
{
    const ComposeSettings &s = job.settings;
    const char *unit = s.print ? "pixels" : "sub-pixels";
    char pitch[120];
    if (job.kind == JOB_PITCH_TEST)
        std::snprintf(pitch, sizeof pitch, "pitch test of %d bands, %.10g to %.10g %s", job.bands, job.from,
                      PitchTestPitch(job, job.bands - 1), unit);
    else std::snprintf(pitch, sizeof pitch, "pitch %.10g %s", s.pitch, unit);
    char resolution[80] = "";
    if (job.lpi > 0) std::snprintf(resolution, sizeof resolution, ", %.10g lpi at %.10g dpi", job.lpi, job.dpi);
    else if (job.dpi > 0) std::snprintf(resolution, sizeof resolution, ", %.10g dpi", job.dpi);
    char views[120];
    SynthesisSummary(job, views, sizeof views);
    std::snprintf(text, size, "zulcompose: %d x %d, %s%s%s, %.2f s", s.width, s.height, pitch, resolution, views,
                  seconds);
}

double PrintedPeriod(const ComposeSettings &s, double pitch) { return pitch < s.viewNum ? (double)s.viewNum : pitch; }

void SizeBeyondLimit(unsigned long long bytes, unsigned long long limit, char *text, size_t size)
{
    const unsigned long long mb = (bytes + (1ULL << 19)) >> 20, limitMb = (limit + (1ULL << 19)) >> 20;
    if (mb != limitMb) std::snprintf(text, size, "%llu MB, more than the %llu MB", mb, limitMb);
    else std::snprintf(text, size, "%llu bytes, more than the %llu bytes", bytes, limit);
}
