// The console composer's command line.
#include "composer/console/cmdline.h"
#include "composer/console/profile.h"
#include "composer/console/sheetoptions.h"
#include "composer/console/zulcompose.h"

#include "composer/console/formats.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>


namespace {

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

// What the command line gave, for the checks after it is read.
struct Seen {
    int pictures, pitch, lpi, dpi, from, to, step, compress, quiltOrder, labelMm, views, subsampling, restart;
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
    if (seen.labelMm && !seen.dpi) {
        std::snprintf(message, size, "zulcompose: --label-mm goes with --dpi");
        return EXIT_BAD_COMMAND_LINE;
    }
    // At print size the sheet is as wide as its rulers and each band at
    // least twice its label's height, below the head.
    const int label = PitchTestLabelRows(j);
    if (seen.dpi && !j.widthGiven) j.settings.width = PitchTestSheetWidth(j);
    const long long head = seen.dpi ? PitchTestHeadRows(j) : 0;
    const int least = 2 * label > PITCH_TEST_BAND_ROWS ? 2 * label : PITCH_TEST_BAND_ROWS;
    const long long height = head + (long long)j.bands * (2 * label > 40 ? 2 * label : 40);
    if (!j.heightGiven) j.settings.height = height < INT_MAX ? (int)height : INT_MAX;
    if ((j.settings.height - head) / j.bands < least) {
        std::snprintf(message, size, "zulcompose: a height of %d leaves fewer than %d rows for each of %d bands",
                      j.settings.height, least, j.bands);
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
    // --save-profile alone: only the profile is written.  A calibration
    // pattern makes a picture of its own for each view.
    if (j.kind == JOB_CALIBRATE) {
        if (positionals > 0) return Fail(message, size, "zulcompose: unexpected argument %s", positional[0]);
        if (seen.pictures || j.quiltCols) {
            std::snprintf(message, size, "zulcompose: --calibrate makes its own pictures: no --pictures or --quilt");
            return EXIT_BAD_COMMAND_LINE;
        }
        j.settings.picNum = j.settings.viewNum;
    } else if (positionals == 0 && j.saveProfile) {
        j.kind = JOB_SAVE_PROFILE;
    } else if (positionals < 2) {
        std::snprintf(message, size, "zulcompose: needs PAIR and OUT (see --help)");
        return EXIT_BAD_COMMAND_LINE;
    }
    j.inputCount = positionals > 0 ? positionals - 1 : 0;
    for (int i = 0; i < j.inputCount; ++i) j.inputs[i] = positional[i];
    if (positionals > 0 && j.kind != JOB_CALIBRATE) j.output = positional[positionals - 1];
    if (j.inputCount > 1) {
        if (seen.pictures) {
            std::snprintf(message, size, "zulcompose: --pictures goes with one strip, not with %d picture files",
                          j.inputCount);
            return EXIT_BAD_COMMAND_LINE;
        }
        j.settings.picNum = j.inputCount;
    }
    if (seen.quiltOrder && !j.quiltCols) {
        std::snprintf(message, size, "zulcompose: --quilt-order goes with --quilt");
        return EXIT_BAD_COMMAND_LINE;
    }
    if (j.quiltCols) {
        if (j.inputCount > 1 || seen.pictures) {
            std::snprintf(message, size, "zulcompose: --quilt goes with one picture, without --pictures");
            return EXIT_BAD_COMMAND_LINE;
        }
        j.settings.picNum = j.quiltCols * j.quiltRows;
        if (j.settings.picNum > MAX_PICTURES) {
            std::snprintf(message, size, "zulcompose: --quilt %dx%d holds %d views, more than the %d pictures a "
                          "composition may have", j.quiltCols, j.quiltRows, j.settings.picNum, MAX_PICTURES);
            return EXIT_BAD_COMMAND_LINE;
        }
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

// The options that take a value, for the command line and a profile alike.
struct ValueOptions {
    const IntOption *ints;
    size_t intCount;
    const DoubleOption *doubles;
    size_t doubleCount;
};

// Takes value for the option `name` (one of the tables, --slant or
// --subpixels): -1 when name is none of them, 0 taken, or the exit code with
// its message.  A profile's values are defaults the command line may
// replace: they name no option the pitch test refuses, and a profile's pitch
// gives way to --lpi and --dpi.
int TakeValueOption(const ValueOptions &options, const wchar_t *name, const wchar_t *value, int fromProfile,
                    ComposeJob &j, Seen &seen, char *message, size_t size)
{
    const int isSlant = std::wcscmp(name, L"--slant") == 0;
    const IntOption *intOption = nullptr;
    for (size_t i = 0; i < options.intCount; ++i)
        if (std::wcscmp(name, options.ints[i].name) == 0) intOption = &options.ints[i];
    const DoubleOption *doubleOption = nullptr;
    for (size_t i = 0; i < options.doubleCount; ++i)
        if (std::wcscmp(name, options.doubles[i].name) == 0) doubleOption = &options.doubles[i];
    if (!isSlant && !intOption && !doubleOption && std::wcscmp(name, L"--subpixels") != 0) return -1;
    if (!value || !*value) return Fail(message, size, "zulcompose: %s needs a value", name);
    if (!intOption && !doubleOption) {
        const int taken = isSlant ? TakeSlant(name, value, &j.slant, message, size)
                                  : TakeSubpixels(name, value, &j.settings.bgr, message, size);
        j.slantGiven |= isSlant && !taken;
        return taken;
    }
    const int taken = intOption ? TakeInt(*intOption, value, message, size)
                                : TakeDouble(*doubleOption, value, message, size);
    if (taken) return taken;
    int *given = intOption ? intOption->seen : doubleOption->seen;
    if (given && !(fromProfile && given == &seen.pitch)) *given = 1;
    if (!fromProfile && (intOption ? intOption->composeOnly : doubleOption->composeOnly))
        seen.composeOnly = intOption ? intOption->name : doubleOption->name;
    return 0;
}

// A profile's entries, before the command line: each key is the option of
// its name ("print" takes 0 or 1).  0, or the exit code with the message
// naming the file, the line and the key.
int ApplyProfile(const ProfileEntry *entries, int count, const char *profileName, const ValueOptions &options,
                 ComposeJob &j, Seen &seen, char *message, size_t size)
{
    for (int e = 0; e < count; ++e) {
        const ProfileEntry &entry = entries[e];
        wchar_t name[24] = L"--", value[64];
        for (size_t n = 0; n <= std::strlen(entry.key); ++n) name[2 + n] = (unsigned char)entry.key[n];
        for (size_t n = 0; n <= std::strlen(entry.value); ++n) value[n] = (unsigned char)entry.value[n];
        char detail[300];
        int taken = 0;
        if (std::strcmp(entry.key, "print") == 0) {
            const int on = std::strcmp(entry.value, "1") == 0;
            if (on || std::strcmp(entry.value, "0") == 0) j.settings.print = on;
            else taken = FailValue(detail, sizeof detail, name, value, "is not 0 or 1");
        } else {
            taken = TakeValueOption(options, name, value, 1, j, seen, detail, sizeof detail);
        }
        if (taken) {
            // "zulcompose: --key: ..." becomes "zulcompose: FILE line N: key: ...".
            std::snprintf(message, size, "zulcompose: %s line %d: %s", profileName, entry.line, detail + 14);
            return taken;
        }
    }
    return 0;
}

} // namespace

void ShownArgument(const wchar_t *text, char *out, size_t size) { Shown(text, out, size); }

int ReadIntArgument(const wchar_t *text, int *value) { return ReadWholeInt(text, value); }

int ReadDoubleArgument(const wchar_t *text, double *value) { return ReadWholeDouble(text, value); }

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

int LpiDecimals(const ComposeJob &job)
{
    // The fewest decimals (1 to 6) that tell every band from the next.
    int decimals = 1;
    for (; decimals < 6; ++decimals) {
        int apart = 1;
        char previous[64] = "", current[64];
        for (int band = 0; band < job.bands && apart; ++band) {
            std::snprintf(current, sizeof current, "%.*f", decimals, LinesPerInch(job, PitchTestPitch(job, band)));
            apart = band == 0 || std::strcmp(current, previous) != 0;
            std::memcpy(previous, current, sizeof previous);
        }
        if (apart) break;
    }
    return decimals;
}

void PitchTestLabel(const ComposeJob &job, int band, char *text, size_t size)
{
    int decimals = DecimalsOf(job.from);
    int byStep = DecimalsOf(job.step);
    if (byStep > decimals) decimals = byStep;
    const double pitch = PitchTestPitch(job, band);
    if (job.dpi > 0)
        std::snprintf(text, size, "%.*f %.*f lpi", decimals, pitch, LpiDecimals(job), LinesPerInch(job, pitch));
    else std::snprintf(text, size, "%.*f", decimals, pitch);
}

int ParseComposeCommandLine(int argc, const wchar_t *const *argv, ComposeJob *job, char *message, size_t size)
{
    return ParseComposeCommandLineWithProfile(argc, argv, nullptr, 0, nullptr, job, message, size);
}

const wchar_t *ProfilePathOf(int argc, const wchar_t *const *argv)
{
    const wchar_t *path = nullptr;
    for (int i = 0; i < argc; ++i) {
        if (std::wcsncmp(argv[i], L"--profile=", 10) == 0) path = argv[i] + 10;
        else if (std::wcscmp(argv[i], L"--profile") == 0 && i + 1 < argc) path = argv[++i];
    }
    return path;
}

int ParseComposeCommandLineWithProfile(int argc, const wchar_t *const *argv, const ProfileEntry *entries, int count,
                                       const char *profileName, ComposeJob *job, char *message, size_t size)
{
    ComposeJob j = ComposeJob();
    j.kind = JOB_COMPOSE;
    j.format = -1;
    j.settings = {17.33, 800, 480, 2, 2, 0, 0, 0, 0, 0};
    j.quality = 100;
    j.labelMm = 3;
    j.subsampling = 444;
    j.argc = argc;
    j.argv = argv;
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
        {L"--subsampling", &j.subsampling, &seen.subsampling, 420, 444, 0},
        {L"--restart", &j.restartRows, &seen.restart, 0, 65535, 0},
    };
    const DoubleOption doubles[] = {
        {L"--pitch", &j.settings.pitch, &seen.pitch, 0, 0, 1}, {L"--lpi", &j.lpi, &seen.lpi, 0, 0, 1},
        {L"--dpi", &j.dpi, &seen.dpi, MIN_DPI, MAX_DPI, 0},    {L"--from", &j.from, &seen.from, 0, 0, 0},
        {L"--to", &j.to, &seen.to, 0, 0, 0},                   {L"--step", &j.step, &seen.step, 0, 0, 0},
        {L"--label-mm", &j.labelMm, &seen.labelMm, 0.1, 1000, 0},
    };
    const FlagOption flags[] = {
        {L"--reverse", &j.settings.reverse, 1}, {L"--aa", &j.settings.aa, 1}, {L"--print", &j.settings.print, 0},
        {L"--compress", &j.compress, 0},        {L"--quiet", &j.quiet, 0},    {L"--progress", &j.progress, 0},
    };
    const ValueOptions options = {ints, sizeof ints / sizeof ints[0], doubles, sizeof doubles / sizeof doubles[0]};
    const int profiled = ApplyProfile(entries, count, profileName, options, j, seen, message, size);
    if (profiled) return profiled;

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
        const int isQuilt = std::wcscmp(name, L"--quilt") == 0;
        if (isQuilt || std::wcscmp(name, L"--quilt-order") == 0) {
            if (!value || !*value) return Fail(message, size, "zulcompose: %s needs a value", name);
            const int top = std::wcscmp(value, L"top") == 0;
            if (!isQuilt && !top && std::wcscmp(value, L"bottom") != 0)
                return FailValue(message, size, name, value, "is not top or bottom");
            const int taken = isQuilt ? TakeQuilt(name, value, &j.quiltCols, &j.quiltRows, message, size) : 0;
            if (taken) return taken;
            if (!isQuilt) j.quiltTop = top;
            seen.quiltOrder |= !isQuilt;
            seen.composeOnly = isQuilt ? L"--quilt" : L"--quilt-order";
            i += step;
            continue;
        }
        const int isProfile = std::wcscmp(name, L"--profile") == 0;
        if (isProfile || std::wcscmp(name, L"--save-profile") == 0) {
            if (!value || !*value) return Fail(message, size, "zulcompose: %s needs a file", name);
            (isProfile ? j.profile : j.saveProfile) = value;
            i += step;
            continue;
        }
        const int isCalibration = std::wcscmp(name, L"--calibrate") == 0;
        if (isCalibration || std::wcscmp(name, L"--pitch-test") == 0) {
            if (j.kind != JOB_COMPOSE) return Fail(message, size, "zulcompose: %s given twice, or with the other", name);
            if (!value) return Fail(message, size, "zulcompose: %s needs the output file", name);
            j.kind = isCalibration ? JOB_CALIBRATE : JOB_PITCH_TEST;
            j.output = value;
            i += step;
            continue;
        }
        const int valued = TakeValueOption(options, name, value, 0, j, seen, message, size);
        if (valued > 0) return valued;
        if (valued == 0) {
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
    if (j.kind == JOB_SAVE_PROFILE) {
        *job = j;
        return 0;
    }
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
    if (j.subsampling != 420 && j.subsampling != 444) {
        std::snprintf(message, size, "zulcompose: --subsampling is 444 or 420, not %d", j.subsampling);
        return EXIT_BAD_COMMAND_LINE;
    }
    if ((seen.subsampling || seen.restart) && j.format != ZUL_FORMAT_JPEG)
        return Fail(message, size, "zulcompose: %s goes with a .jpg OUT", seen.restart ? L"--restart" : L"--subsampling");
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
