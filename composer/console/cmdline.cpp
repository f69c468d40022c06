// The console composer's command line.
#include "composer/console/cmdline.h"
#include "composer/console/profile.h"
#include "composer/console/sheetoptions.h"
#include "composer/console/zulcompose.h"

#include "composer/console/formats.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

// format with the argument, as messages show it, for its %s; the exit code.
int Fail(char *message, size_t size, const char *format, const wchar_t *argument)
{
    char shown[64];
    ShownArgument(argument, shown, sizeof shown);
    std::snprintf(message, size, format, shown);
    return EXIT_BAD_COMMAND_LINE;
}

// What the command line gave, for the checks after it is read.
struct Seen {
    int pictures, pitch, lpi, dpi, from, to, step, compress, quiltOrder, labelMm, views, subsampling, restart;
    const wchar_t *composeOnly;   // an option the pitch test does not take
};

// One row of the table of int options. target points at the field to fill; seen may be null when
// nobody needs to know that the option was given.
struct IntOption {
    const wchar_t *name;
    int *target;
    int *seen;
    int minimum, maximum;   // maximum INT_MAX: "must be positive / 0 or more" below the minimum
    int composeOnly;
};

// As IntOption, but a maximum of 0 switches off both bounds, the minimum included, and leaves only
// the rule that the value is above 0.
struct DoubleOption {
    const wchar_t *name;
    double *target;
    int *seen;
    double minimum, maximum;   // maximum 0: any positive value
    int composeOnly;
};

// An option without a value; its presence sets the target to 1.
struct FlagOption {
    const wchar_t *name;
    int *target;
    int composeOnly;
};

// Reads an int option's value; 0, or the exit code with its message.
int TakeInt(const IntOption &o, const wchar_t *value, char *message, size_t size)
{
    int v = 0;
    const int read = ReadIntArgument(value, &v);
    if (read == NUMBER_BAD) return RefuseOptionValue(message, size, o.name, value, "is not a whole number");
    if (read == NUMBER_OUT_OF_RANGE) return RefuseOptionValue(message, size, o.name, value, "is out of range");
    if (o.maximum != INT_MAX && (v < o.minimum || v > o.maximum)) {
        char range[64];
        std::snprintf(range, sizeof range, "is out of range (%d to %d)", o.minimum, o.maximum);
        return RefuseOptionValue(message, size, o.name, value, range);
    }
    if (v < o.minimum) {
        char shown[64];
        ShownArgument(o.name, shown, sizeof shown);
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
    const int read = ReadDoubleArgument(value, &v);
    if (read == NUMBER_BAD) return RefuseOptionValue(message, size, o.name, value, "is not a number");
    if (read == NUMBER_OUT_OF_RANGE) return RefuseOptionValue(message, size, o.name, value, "is out of range");
    if (o.maximum > 0 && !(v >= o.minimum && v <= o.maximum)) {
        char range[64];
        std::snprintf(range, sizeof range, "is out of range (%g to %g)", o.minimum, o.maximum);
        return RefuseOptionValue(message, size, o.name, value, range);
    }
    if (!(v > 0)) {
        char shown[64], number[64];
        ShownArgument(o.name, shown, sizeof shown);
        ShownArgument(value, number, sizeof number);
        std::snprintf(message, size, "zulcompose: %s must be positive, not %s", shown, number);
        return EXIT_BAD_COMMAND_LINE;
    }
    *o.target = v;
    return 0;
}

// The size check of a composition or pitch test; 0 or EXIT_TOO_LARGE.
int CheckSize(const ComposeSettings &s, char *message, size_t size)
{
    // Only the upper limits are tested; the lower ones are held by the option minimums. A size
    // beyond them has its own exit code, apart from a bad command line.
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
            else taken = RefuseOptionValue(detail, sizeof detail, name, value, "is not 0 or 1");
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

namespace {

// The job before any option: the composer's defaults.
ComposeJob DefaultJob(int argc, const wchar_t *const *argv)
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
    return j;
}

// Every option of the command line: those that take a value and the flags.
struct CommandLineOptions {
    ValueOptions values;
    const FlagOption *flags;
    size_t flagCount;
};

// The arguments that are not options: the pictures, then OUT.
struct Positionals {
    const wchar_t *list[MAX_PICTURES + 1];
    int count;
};

// An argument as an option reads it: its name (up to '=' in --option=value)
// and its value, the one after '=' or else the next argument; step is the
// number of arguments the value takes beyond the option's own.
struct OptionArgument {
    const wchar_t *whole;
    wchar_t name[40];
    const wchar_t *inlineValue;
    const wchar_t *value;
    int step;
};

OptionArgument SplitOptionArgument(int argc, const wchar_t *const *argv, int i)
{
    OptionArgument o = {};
    const wchar_t *a = argv[i];
    o.whole = a;
    const wchar_t *equals = a[0] == L'-' && a[1] == L'-' ? std::wcschr(a, L'=') : nullptr;
    if (equals && equals - a < 39) {
        std::wcsncpy(o.name, a, (size_t)(equals - a));
        o.name[equals - a] = 0;
        o.inlineValue = equals + 1;
    } else {
        std::wcsncpy(o.name, a, 39);
        o.name[39] = 0;
    }
    o.value = o.inlineValue ? o.inlineValue : i + 1 < argc ? argv[i + 1] : nullptr;
    o.step = o.inlineValue ? 0 : 1;
    return o;
}

// --help (-h, /?) or --version: the job is no more than that.
int HelpOrVersionOf(const wchar_t *a)
{
    if (std::wcscmp(a, L"--help") == 0 || std::wcscmp(a, L"-h") == 0 || std::wcscmp(a, L"/?") == 0) return JOB_HELP;
    if (std::wcscmp(a, L"--version") == 0) return JOB_VERSION;
    return -1;
}

// Each Take* below reads one kind of option: -1 when the argument is none of
// its kind, 0 taken, or the exit code with its message.

int TakeFlag(const CommandLineOptions &options, const OptionArgument &o, ComposeJob &j, Seen &seen, char *message,
             size_t size)
{
    const FlagOption *flag = nullptr;
    for (size_t i = 0; i < options.flagCount; ++i)
        if (std::wcscmp(o.name, options.flags[i].name) == 0) flag = &options.flags[i];
    if (!flag) return -1;
    if (o.inlineValue) return Fail(message, size, "zulcompose: %s takes no value", flag->name);
    *flag->target = 1;
    if (flag->composeOnly) seen.composeOnly = flag->name;
    if (flag->target == &j.compress) seen.compress = 1;
    return 0;
}

// --quilt COLSxROWS and --quilt-order top|bottom.
int TakeQuiltOption(const OptionArgument &o, ComposeJob &j, Seen &seen, char *message, size_t size)
{
    const int isQuilt = std::wcscmp(o.name, L"--quilt") == 0;
    if (!isQuilt && std::wcscmp(o.name, L"--quilt-order") != 0) return -1;
    if (!o.value || !*o.value) return Fail(message, size, "zulcompose: %s needs a value", o.name);
    const int top = std::wcscmp(o.value, L"top") == 0;
    if (!isQuilt && !top && std::wcscmp(o.value, L"bottom") != 0)
        return RefuseOptionValue(message, size, o.name, o.value, "is not top or bottom");
    const int taken = isQuilt ? TakeQuilt(o.name, o.value, &j.quiltCols, &j.quiltRows, message, size) : 0;
    if (taken) return taken;
    if (!isQuilt) j.quiltTop = top;
    seen.quiltOrder |= !isQuilt;
    seen.composeOnly = isQuilt ? L"--quilt" : L"--quilt-order";
    return 0;
}

// --profile FILE and --save-profile FILE.
int TakeProfileOption(const OptionArgument &o, ComposeJob &j, char *message, size_t size)
{
    const int isProfile = std::wcscmp(o.name, L"--profile") == 0;
    if (!isProfile && std::wcscmp(o.name, L"--save-profile") != 0) return -1;
    if (!o.value || !*o.value) return Fail(message, size, "zulcompose: %s needs a file", o.name);
    (isProfile ? j.profile : j.saveProfile) = o.value;
    return 0;
}

// --calibrate OUT and --pitch-test OUT: a job other than a composition.
int TakeJobOption(const OptionArgument &o, ComposeJob &j, char *message, size_t size)
{
    const int isCalibration = std::wcscmp(o.name, L"--calibrate") == 0;
    if (!isCalibration && std::wcscmp(o.name, L"--pitch-test") != 0) return -1;
    if (j.kind != JOB_COMPOSE) return Fail(message, size, "zulcompose: %s given twice, or with the other", o.name);
    if (!o.value) return Fail(message, size, "zulcompose: %s needs the output file", o.name);
    j.kind = isCalibration ? JOB_CALIBRATE : JOB_PITCH_TEST;
    j.output = o.value;
    return 0;
}

// --synthesize and the options that go with it.
int TakeSynthesis(const OptionArgument &o, ComposeJob &j, Seen &seen, char *message, size_t size)
{
    int taken = 0;
    const wchar_t *which = nullptr;
    const int synthesis = TakeSynthesisOption(o.name, o.value, &j.synthesis, &taken, &which, message, size);
    if (synthesis) return synthesis;
    if (!taken) return -1;
    seen.composeOnly = which;
    return 0;
}

// An argument that names no option: a picture file or OUT.
int TakePositional(const wchar_t *a, Positionals *positionals, char *message, size_t size)
{
    if (a[0] == L'-' && a[1] != 0) return Fail(message, size, "zulcompose: unknown option %s (see --help)", a);
    if (positionals->count == MAX_PICTURES + 1) {
        std::snprintf(message, size, "zulcompose: %d or more picture files: more than the %d pictures a "
                      "composition may have", MAX_PICTURES + 1, MAX_PICTURES);
        return EXIT_BAD_COMMAND_LINE;
    }
    positionals->list[positionals->count++] = a;
    return 0;
}

// Argument *i, and the value after it when its option takes one (*i then
// passes it): 0, or the exit code with its message.
int TakeArgument(const CommandLineOptions &options, int argc, const wchar_t *const *argv, int *i, ComposeJob &j,
                 Seen &seen, Positionals *positionals, char *message, size_t size)
{
    const OptionArgument o = SplitOptionArgument(argc, argv, *i);
    const int flag = TakeFlag(options, o, j, seen, message, size);
    if (flag >= 0) return flag;
    int taken = TakeQuiltOption(o, j, seen, message, size);
    if (taken < 0) taken = TakeProfileOption(o, j, message, size);
    if (taken < 0) taken = TakeJobOption(o, j, message, size);
    if (taken < 0) taken = TakeValueOption(options.values, o.name, o.value, 0, j, seen, message, size);
    if (taken < 0) taken = TakeSynthesis(o, j, seen, message, size);
    if (taken == 0) *i += o.step;
    if (taken >= 0) return taken;
    return TakePositional(o.whole, positionals, message, size);
}

// The slant's unit follows the mode: sub-pixels per row (1 unless given), or
// pixels per row with --print (0 unless given).
void SetSlantOfMode(ComposeJob &j)
{
    if (j.settings.print) j.settings.printSlant = j.slantGiven ? j.slant : 0.0;
    else j.settings.slant = j.slantGiven ? j.slant : 1.0;
}

// OUT's format from its extension, and the options that go with only some
// formats; then the size.  0, or the exit code with its message.
int CheckOutput(ComposeJob &j, const Seen &seen, char *message, size_t size)
{
    const OutputFormat *format = OutputFormatOfFileName(j.output);
    if (!format) {
        char shown[64], formats[80];
        ShownArgument(j.output, shown, sizeof shown);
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
    return CheckSize(j.settings, message, size);
}

} // namespace

int ParseComposeCommandLineWithProfile(int argc, const wchar_t *const *argv, const ProfileEntry *entries, int count,
                                       const char *profileName, ComposeJob *job, char *message, size_t size)
{
    ComposeJob j = DefaultJob(argc, argv);
    Seen seen = {};
    Positionals positionals = {};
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
    const CommandLineOptions options = {
        {ints, sizeof ints / sizeof ints[0], doubles, sizeof doubles / sizeof doubles[0]},
        flags, sizeof flags / sizeof flags[0]};
    const int profiled = ApplyProfile(entries, count, profileName, options.values, j, seen, message, size);
    if (profiled) return profiled;

    for (int i = 0; i < argc; ++i) {
        const int only = HelpOrVersionOf(argv[i]);
        if (only >= 0) {
            job->kind = only;
            return 0;
        }
        const int taken = TakeArgument(options, argc, argv, &i, j, seen, &positionals, message, size);
        if (taken) return taken;
    }

    SetSlantOfMode(j);
    const int finished = j.kind == JOB_PITCH_TEST
                             ? FinishPitchTest(j, seen, positionals.count, positionals.list[0], message, size)
                             : FinishComposition(j, seen, positionals.list, positionals.count, message, size);
    if (finished) return finished;
    if (j.kind != JOB_SAVE_PROFILE) {
        const int checked = CheckOutput(j, seen, message, size);
        if (checked) return checked;
    }
    *job = j;
    return 0;
}

int KeepAspectRatio(ComposeJob *job, int pictureWidth, int pictureHeight, char *message, size_t size)
{
    ComposeSettings &s = job->settings;
    // Nothing to derive when both sizes or neither were given, or when the picture's size is not
    // positive.
    if (job->widthGiven == job->heightGiven || pictureWidth < 1 || pictureHeight < 1) return 0;
    if (job->widthGiven) {
        // Adding 0.5 before floor rounds to nearest: a width of 1000 for a 640 x 427 picture gives
        // 667.19, so 667.
        const double h = std::floor((double)s.width * pictureHeight / pictureWidth + 0.5);
        // Too large a height becomes one more than the limit, which fits an int and is still
        // refused by CheckSize. The message then shows 200001, not the true height. At least one
        // row is kept for very flat pictures.
        s.height = h < 1 ? 1 : h > COMPOSER_STREAM_MAX_HEIGHT ? COMPOSER_STREAM_MAX_HEIGHT + 1 : (int)h;
    } else {
        // The same with the sides exchanged: a height of 480 for that picture gives 719.43, so
        // 719.
        const double w = std::floor((double)s.height * pictureWidth / pictureHeight + 0.5);
        s.width = w < 1 ? 1 : w > COMPOSER_STREAM_MAX_WIDTH ? COMPOSER_STREAM_MAX_WIDTH + 1 : (int)w;
    }
    return CheckSize(s, message, size);
}
