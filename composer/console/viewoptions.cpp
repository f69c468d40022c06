// zulcompose's options of view synthesis.
#include "composer/console/viewoptions.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <cwctype>

#include "composer/console/cmdline.h"
#include "composer/console/formats.h"

namespace {

// A whole number or decimal from text up to end (not past it); 1 read.
int ReadNumber(const wchar_t *text, const wchar_t *end, double *value)
{
    // An empty range must be refused here: wcstod would stop where it began, which is end, so
    // ":30" would pass the test below with a MIN of 0. It would also skip leading blanks without a
    // word.
    if (text == end || std::iswspace(*text)) return 0;
    wchar_t *stop = nullptr;
    errno = 0;
    const double v = std::wcstod(text, &stop);
    // The number must use up the text exactly, so "-4x:30" fails at the x. ERANGE refuses 1e999,
    // and isfinite refuses "inf" and "nan", which wcstod reads as numbers. *value stays as it was
    // on failure.
    if (stop != end || errno == ERANGE || !std::isfinite(v)) return 0;
    *value = v;
    return 1;
}

// Splits at the first colon: "-4:30" gives lo -4 and hi 30, while in "1:2:3" the second number
// stops at a colon before the end and is refused. The job is written only after the last check, so
// a refused value leaves it unchanged.
int TakeRange(const wchar_t *name, const wchar_t *value, SynthesisJob *job, char *message, size_t size)
{
    const wchar_t *colon = std::wcschr(value, L':');
    double lo = 0, hi = 0;
    if (!colon || !ReadNumber(value, colon, &lo) || !ReadNumber(colon + 1, value + std::wcslen(value), &hi))
        return RefuseOptionValue(message, size, name, value, "is not MIN:MAX (two numbers, as -4:30)");
    // Equal ends pass: "5:5" is a range.
    if (lo > hi) return RefuseOptionValue(message, size, name, value, "has MIN above MAX");
    if (std::fabs(lo) > SYNTHESIZE_MAX_DISPARITY || std::fabs(hi) > SYNTHESIZE_MAX_DISPARITY) {
        char detail[80];
        std::snprintf(detail, sizeof detail, "is out of range (-%g to %g pixels)", SYNTHESIZE_MAX_DISPARITY,
                      SYNTHESIZE_MAX_DISPARITY);
        return RefuseOptionValue(message, size, name, value, detail);
    }
    // The flag tells a given 0:0 from no range at all; FinishSynthesis needs that for --depth.
    job->disparityGiven = 1;
    job->disparityMin = lo;
    job->disparityMax = hi;
    return 0;
}

int TakeCount(const wchar_t *name, const wchar_t *value, SynthesisJob *job, char *message, size_t size)
{
    wchar_t *end = nullptr;
    errno = 0;
    // A leading blank, which wcstoll would skip, leaves end null and so fails the next test.
    const long long v = std::iswspace(*value) ? 0 : std::wcstoll(value, &end, 10);
    if (!end || *end != 0 || end == value)
        return RefuseOptionValue(message, size, name, value, "is not a whole number");
    // The range is tested while v is still a long long: 4294967298 cut to an int first would pass
    // as 2.
    if (errno != 0 || v < 2 || v > SYNTHESIZE_MAX_VIEWS) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "is out of range (2 to %d views)", (int)SYNTHESIZE_MAX_VIEWS);
        return RefuseOptionValue(message, size, name, value, detail);
    }
    job->count = (int)v;
    return 0;
}

int TakeBaseline(const wchar_t *name, const wchar_t *value, SynthesisJob *job, char *message, size_t size)
{
    double v = 0;
    if (!ReadNumber(value, value + std::wcslen(value), &v))
        return RefuseOptionValue(message, size, name, value, "is not a number");
    // Zero and negative numbers are refused, the maximum itself is taken.
    if (!(v > 0) || v > SYNTHESIZE_MAX_BASELINE) {
        char detail[64];
        std::snprintf(detail, sizeof detail, "is out of range (above 0, at most %g)", SYNTHESIZE_MAX_BASELINE);
        return RefuseOptionValue(message, size, name, value, detail);
    }
    job->baseline = v;
    return 0;
}

int TakeNear(const wchar_t *name, const wchar_t *value, SynthesisJob *job, char *message, size_t size)
{
    // The comparison is exact, so "Black" is refused.
    if (std::wcscmp(value, L"black") == 0) job->depthNearBlack = 1;
    else if (std::wcscmp(value, L"white") == 0) job->depthNearBlack = 0;
    else return RefuseOptionValue(message, size, name, value, "is neither black nor white");
    return 0;
}

// The one conversion of a pattern: where it starts and ends, its width and
// whether it pads with zeros.  1 when the pattern has exactly one and
// nothing else printf would read.
struct Conversion {
    // end is one past the conversion's letter: "v%02d.png" gives start 1, end 5, width 2 and zeros
    // 1.
    size_t start, end;
    int width, zeros;
};

// Scans the whole pattern even after a conversion is found, because a second one must refuse it.
// *c may already be filled when the result is 0, so callers must test the result first.
int FindConversion(const wchar_t *pattern, Conversion *c)
{
    int found = 0;
    for (size_t i = 0; pattern[i]; ++i) {
        if (pattern[i] != L'%') continue;
        // Both signs are stepped over together; otherwise the second one in "%%d" would be taken
        // for the start of a conversion.
        if (pattern[i + 1] == L'%') {
            ++i;
            continue;
        }
        size_t j = i + 1;
        const int zeros = pattern[j] == L'0';
        if (zeros) ++j;
        int width = 0, digits = 0;
        // Reading stops after a third digit, which is enough to refuse the width below and keeps a
        // long run of digits from overflowing it.
        while (pattern[j] >= L'0' && pattern[j] <= L'9' && digits < 3) {
            width = 10 * width + (pattern[j++] - L'0');
            ++digits;
        }
        // A lone % at the end of the pattern is refused here too, since the terminator is none of
        // the three letters.
        if (digits > 2 || found || (pattern[j] != L'd' && pattern[j] != L'i' && pattern[j] != L'u')) return 0;
        *c = {i, j + 1, width, zeros};
        found = 1;
        // Leaves i on the letter; the loop's own step moves past it.
        i = j;
    }
    return found;
}

} // namespace

int ViewFileName(const wchar_t *pattern, int k, wchar_t *out, size_t capacity)
{
    Conversion c;
    if (!pattern || !FindConversion(pattern, &c)) return 1;
    wchar_t number[16];
    // The star takes the width from c.width: for view 7, %02d gives "07" and %3d gives two blanks
    // and a 7.
    std::swprintf(number, 16, c.zeros ? L"%0*d" : L"%*d", c.width, k);
    size_t n = 0;
    auto put = [&](wchar_t ch) {
        // n counts on when out is full, so the test at the end sees the length the name needs. One
        // place is always kept for the terminator.
        if (n + 1 < capacity) out[n] = ch;
        ++n;
    };
    for (size_t i = 0; pattern[i]; ++i) {
        if (i == c.start) {
            for (const wchar_t *p = number; *p; ++p) put(*p);
            // The loop's step then lands on c.end: for "v%02d.png" i becomes 4, then 5, the dot.
            i = c.end - 1;
        } else {
            put(pattern[i]);
            if (pattern[i] == L'%') ++i;   // %% is one %
        }
    }
    // With a capacity of 1024 a name of 1023 characters fits and one of 1024 does not. out is left
    // without a terminator on failure.
    if (n + 1 > capacity) return 1;
    out[n] = 0;
    return 0;
}

int TakeSynthesisOption(const wchar_t *name, const wchar_t *value, SynthesisJob *job, int *taken,
                        const wchar_t **which, char *message, size_t size)
{
    // The order matters: an option's position here is its case number in the switch below.
    static const wchar_t *const names[] = {L"--synthesize", L"--baseline",   L"--depth",     L"--depth-near",
                                           L"--disparity",  L"--save-depth", L"--save-views"};
    *taken = 0;
    int index = -1;
    for (int i = 0; i < (int)(sizeof names / sizeof names[0]); ++i)
        if (std::wcscmp(name, names[i]) == 0) index = i;
    if (index < 0) return 0;
    *taken = 1;
    *which = names[index];
    // An empty value counts as a missing one. *taken is already 1, so the caller can tell this
    // from an option that is not ours.
    if (!value || !*value) {
        char shown[64];
        ShownArgument(names[index], shown, sizeof shown);
        std::snprintf(message, size, "zulcompose: %s needs a value", shown);
        return EXIT_BAD_COMMAND_LINE;
    }
    switch (index) {
    case 0: return TakeCount(names[index], value, job, message, size);
    case 1: return TakeBaseline(names[index], value, job, message, size);
    // The file names and the pattern are kept as pointers, not copied, so the arguments must
    // outlive the job.
    case 2: job->depthFile = value; return 0;
    case 3: return TakeNear(names[index], value, job, message, size);
    case 4: return TakeRange(names[index], value, job, message, size);
    case 5: job->saveDepth = value; return 0;
    default: job->saveViews = value; return 0;
    }
}

const wchar_t *SynthesisOptionGiven(const SynthesisJob &job)
{
    // The baseline has no flag of its own: the job must start with 1.0, or it would look given.
    // The answer follows the order of these tests, not that of the command line.
    if (job.baseline != 1.0) return L"--baseline";
    if (job.depthFile) return L"--depth";
    if (job.disparityGiven) return L"--disparity";
    if (job.saveDepth) return L"--save-depth";
    if (job.saveViews) return L"--save-views";
    return nullptr;
}

int FinishSynthesis(ComposeJob &j, int picturesGiven, char *message, size_t size)
{
    SynthesisJob &v = j.synthesis;
    char shown[64];
    // Without --synthesize the only thing to check is that none of its companions stands alone.
    if (!v.count) {
        const wchar_t *given = SynthesisOptionGiven(v);
        if (!given) return 0;
        ShownArgument(given, shown, sizeof shown);
        std::snprintf(message, size, "zulcompose: %s goes with --synthesize", shown);
        return EXIT_BAD_COMMAND_LINE;
    }
    const char *fault = nullptr;
    // The first fault that matches is reported, and later tests lean on earlier ones: the picture
    // counts matter only once the job is known to compose. For --depth, picNum is held against the
    // job only if --pictures was given. Without --depth a single file must hold two pictures; two
    // files pass whatever picNum says.
    if (j.kind == JOB_CALIBRATE || j.quiltCols)
        fault = "zulcompose: --synthesize makes the views from a stereo pair: not with --calibrate or --quilt";
    else if (j.kind != JOB_COMPOSE)
        fault = "zulcompose: --synthesize needs PAIR and OUT (see --help)";
    else if (v.depthFile && (j.inputCount != 1 || (picturesGiven && j.settings.picNum != 1)))
        fault = "zulcompose: --depth goes with one picture (and its depth map as FILE)";
    else if (!v.depthFile && (j.inputCount > 2 || (j.inputCount == 1 && j.settings.picNum != 2)))
        fault = "zulcompose: --synthesize makes the views from a stereo pair: one file of the two side by side, "
                "or two files";
    else if (v.depthFile && !v.disparityGiven)
        fault = "zulcompose: --depth needs --disparity MIN:MAX, the disparities of its black and white";
    if (fault) {
        std::snprintf(message, size, "%s", fault);
        return EXIT_BAD_COMMAND_LINE;
    }
    if (v.saveDepth && FormatOfFileName(v.saveDepth) != ZUL_FORMAT_PNG) {
        ShownArgument(v.saveDepth, shown, sizeof shown);
        std::snprintf(message, size, "zulcompose: --save-depth: %s must end in .png", shown);
        return EXIT_BAD_COMMAND_LINE;
    }
    if (v.saveViews) {
        wchar_t first[1024];
        ShownArgument(v.saveViews, shown, sizeof shown);
        // View 0 is named only to try the pattern; the name also serves the extension test below.
        if (ViewFileName(v.saveViews, 0, first, 1024) != 0) {
            std::snprintf(message, size,
                          "zulcompose: --save-views: %s must hold one view number as %%d (or %%02d, %%3d; %%%% for "
                          "a %%) and nothing else with %%",
                          shown);
            return EXIT_BAD_COMMAND_LINE;
        }
        if (FormatOfFileName(first) < 0) {
            char formats[80];
            ListOutputExtensions(formats, sizeof formats);
            std::snprintf(message, size, "zulcompose: --save-views: %s must end in %s", shown, formats);
            return EXIT_BAD_COMMAND_LINE;
        }
    }
    // This must come after the checks above, which read picNum as the number of source pictures.
    // With --synthesize 12 a pair's 2 becomes 12 here.
    j.settings.picNum = v.count;
    if (!v.viewsGiven) j.settings.viewNum = v.count;
    return 0;
}

void SynthesisSummary(const ComposeJob &job, char *text, size_t size)
{
    const SynthesisJob &v = job.synthesis;
    // Set first, so that the early return leaves an empty string; size must be at least 1.
    text[0] = 0;
    if (!v.count || job.kind != JOB_COMPOSE) return;
    if (v.found)
        std::snprintf(text, size, ", %d views synthesised, disparity %.2f to %.2f px", v.count, v.foundMin,
                      v.foundMax);
    else
        std::snprintf(text, size, ", %d views synthesised", v.count);
}
