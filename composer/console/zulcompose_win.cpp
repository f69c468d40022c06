// zulcompose, the composer without windows: reads the pictures through the
// image codec, composes them band by band with the composer's own interleave
// (no work image, so the size is not bound by the screen) on every core, and
// hands the rows to the output stage (output.h), which writes OUT under a
// temporary name that becomes OUT only once it is complete.  It links the
// composition code and the codec, not the control window or any other
// window of the framework.
#include <windows.h>
#include <io.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "composer/console/calibrate.h"
#include "composer/console/cmdline.h"
#include "composer/console/cores.h"
#include "composer/console/internal.h"
#include "composer/console/loading_win.h"
#include "composer/console/output.h"
#include "composer/console/print.h"
#include "composer/console/printbands.h"
#include "composer/console/profile.h"
#include "composer/console/quilt.h"
#include "composer/console/report.h"
#include "composer/console/streamed.h"
#include "composer/console/zulcompose.h"

using Clock = std::chrono::steady_clock;

void ReleasePicture(Picture *p)
{
    if (p->dc) {
        if (p->previous) SelectObject(p->dc, p->previous);
        DeleteDC(p->dc);
    }
    if (p->bitmap) DeleteObject(p->bitmap);
    *p = Picture();
}

namespace {

// Why a file could not be opened, for the message.
std::string OpenFailure(unsigned long error)
{
    switch (error) {
    case ERROR_ACCESS_DENIED: return "access denied";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    case ERROR_LOCK_VIOLATION: return "locked by another program";
    case ERROR_INVALID_NAME: return "not a valid file name";
    default: return "system error " + std::to_string(error);
    }
}

// The message for a source the loader refused, naming the reason; returns
// the exit code.
int ReportRefusedSource(const wchar_t *path, const CodecLoadOutcome &outcome)
{
    const std::string name = ShownName(path);
    char size[120];
    switch (outcome.reason) {
    case CODEC_LOAD_CANNOT_OPEN:
        return ReportUnopenedSource(path, outcome.openError);
    case CODEC_LOAD_TRUNCATED:
        return Report(EXIT_BAD_INPUT, "%s is truncated: it ends before the data its header declares", name.c_str());
    case CODEC_LOAD_TOO_LARGE:
        if (outcome.fileBytes > kMaxSourceBytes) {
            SizeBeyondLimit((unsigned long long)outcome.fileBytes, kMaxSourceBytes, size, sizeof size);
            return Report(EXIT_TOO_LARGE, "%s is too large: %s a source may have", name.c_str(), size);
        }
        return Report(EXIT_TOO_LARGE, "%s is too large: %lld x %lld pixels, more than the %lld megapixels a source may have",
                      name.c_str(), outcome.width, outcome.height, kMaxSourcePixels >> 20);
    default:
        return Report(EXIT_BAD_INPUT, "cannot read %s as an image", name.c_str());
    }
}

// A source file decoded by the codec; nullptr after its message (*code the
// exit code then: a reader's reason when one of ours left the file to the
// codec, `declined`).
CodecImage OpenSource(const wchar_t *path, const ReaderOutcome *declined, int *width, int *height, int *code)
{
    CodecLoadOutcome outcome = {};
    CodecImage image = CodecLoadFileLimited(path, kMaxSourceBytes, kMaxSourcePixels, &outcome);
    *width = *height = 0;
    CodecGetSize(image, width, height);
    if (!image || *width <= 0 || *height <= 0) {
        CodecRelease(image);
        if (image) outcome.reason = CODEC_LOAD_NOT_AN_IMAGE;
        *code = declined ? ReportReaderRefusal(path, *declined) : ReportRefusedSource(path, outcome);
        return nullptr;
    }
    return image;
}

// The section for `count` pictures of width x height side by side; 0, or the
// exit code after its message.
int CreateStrip(const wchar_t *path, int count, int width, int height, Picture *out)
{
    const long long stripWidth = (long long)count * width;
    if (stripWidth > 0x7FFFFFFFLL || stripWidth * height > 0x7FFFFFFFLL / 4)
        return Report(EXIT_TOO_LARGE, "%s: %lld x %d pixels are more than this process can hold",
                      ShownName(path).c_str(), stripWidth, height);
    BITMAPINFO info = {};
    SetTopDownHeader(&info.bmiHeader, (int)stripWidth, height, 32);
    void *bits = nullptr;
    out->dc = CreateCompatibleDC(nullptr);
    out->bitmap = out->dc ? CreateDIBSection(out->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!out->bitmap || !bits) {
        ReleasePicture(out);
        return Report(EXIT_TOO_LARGE, "%s: %lld x %d pixels are more than this process can hold",
                      ShownName(path).c_str(), stripWidth, height);
    }
    out->previous = SelectObject(out->dc, out->bitmap);
    std::memset(bits, 0, (size_t)stripWidth * height * 4);
    out->pixels = static_cast<unsigned *>(bits);
    out->width = (int)stripWidth;
    out->height = height;
    return 0;
}

} // namespace

// Rows of a picture drawn into the strip at a time: what the codec allocates
// to draw is then one band of about 8 MB, not a copy of the whole picture
// beside the decoded file and the strip.
int LoadBandRows(int width)
{
    const long long rows = (8LL << 20) / (4LL * width);
    return rows < 1 ? 1 : (int)rows;
}

// Reads the pictures: one strip, or the picture files side by side in view
// order, each drawn into its place band by band as it is decoded (one
// decoded file at a time).  0, or the exit code after its message.
int ReportUnopenedSource(const wchar_t *path, unsigned long error)
{
    const std::string name = ShownName(path);
    const DWORD attributes = GetFileAttributesW(path);
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return Report(EXIT_BAD_INPUT, "%s: is a folder", name.c_str());
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return Report(EXIT_BAD_INPUT, "%s: no such file", name.c_str());
    return Report(EXIT_BAD_INPUT, "%s: cannot be opened: %s", name.c_str(), OpenFailure(error).c_str());
}

int LoadPictureFiles(const wchar_t *const *paths, int count, int declinedIndex, const ReaderOutcome *declined,
                     Picture *out)
{
    *out = Picture();
    int frameWidth = 0, frameHeight = 0;
    for (int i = 0; i < count; ++i) {
        const wchar_t *path = paths[i];
        int width, height, code = 0;
        CodecImage image = OpenSource(path, i == declinedIndex ? declined : nullptr, &width, &height, &code);
        if (!image) {
            ReleasePicture(out);
            return code;
        }
        if (i == 0) {
            frameWidth = width;
            frameHeight = height;
            code = CreateStrip(path, count, width, height, out);
        } else if (width != frameWidth || height != frameHeight) {
            code = Report(EXIT_BAD_INPUT, "%s is %d x %d, %s %d x %d: the pictures must be of one size",
                          ShownName(path).c_str(), width, height, ShownName(paths[0]).c_str(), frameWidth,
                          frameHeight);
        }
        if (code == 0 && CodecDrawImageInBands(image, out->dc, i * frameWidth, 0, LoadBandRows(width)) != 0)
            code = Report(EXIT_BAD_INPUT, "cannot read %s as an image", ShownName(path).c_str());
        CodecRelease(image);
        if (code != 0) {
            ReleasePicture(out);
            return code;
        }
    }
    GdiFlush();
    return 0;
}

// A quilt's views as a strip in place of the quilt; 0, or the exit code
// after its message (the quilt is then released).
int StripOfQuilt(const ComposeJob &job, Picture *picture)
{
    const int cols = job.quiltCols, rows = job.quiltRows;
    if (picture->width < cols || picture->height < rows) {
        const int code = Report(EXIT_BAD_INPUT, "%s is %d x %d pixels: too small for %d x %d tiles",
                                ShownName(job.inputs[0]).c_str(), picture->width, picture->height, cols, rows);
        ReleasePicture(picture);
        return code;
    }
    Picture strip = Picture();
    const int code = CreateStrip(job.inputs[0], cols * rows, picture->width / cols, picture->height / rows, &strip);
    if (code == 0) QuiltToStrip(picture->pixels, picture->width, picture->height, cols, rows, job.quiltTop, strip.pixels);
    ReleasePicture(picture);
    *picture = strip;
    return code;
}

// The calibration pattern's pictures, one per view, side by side; 0, or the
// exit code after its message.
int MakeCalibration(const ComposeJob &job, Picture *out)
{
    const int views = job.settings.viewNum;
    int width, height;
    CalibrationPictureSize(views, job.settings.width, job.settings.height, &width, &height);
    const int code = CreateStrip(job.output, views, width, height, out);
    for (int v = 0; code == 0 && v < views; ++v)
        CalibrationPicture(v, views, width, height, out->pixels + (size_t)v * width, (size_t)out->width);
    return code;
}

Progress StartProgress(const ComposeJob &job)
{
    return {0, job.progress, _isatty(_fileno(stderr)) != 0, Clock::now()};
}

void ShowProgress(Progress *p, long long done, long long total)
{
    const double seconds = std::chrono::duration<double>(Clock::now() - p->start).count();
    if (!p->always && !(p->terminal && seconds > 1.0)) return;
    std::fprintf(stderr, "\rzulcompose: %3d%% (%lld of %lld rows)", (int)(100 * done / (total > 0 ? total : 1)), done,
                 total);
    std::fflush(stderr);
    p->shown = 1;
}

void EndProgress(const Progress &p)
{
    if (p.shown) std::fputc('\n', stderr);
}

PrintOutputSettings OutputSettingsOf(const ComposeJob &job, int threads)
{
    PrintOutputSettings o;
    o.path = job.output;
    o.format = job.format;
    o.width = job.settings.width;
    o.height = job.settings.height;
    o.dpi = job.dpi;
    o.quality = job.quality;
    o.subsample = job.subsampling == 420;
    o.restartRows = job.restartRows;
    o.compress = job.compress;
    o.threads = threads;
    o.storeThreads = nullptr;
    return o;
}

int WriteRows(PrintOutput *out, const unsigned *pixels, int rows, int width, Progress *progress, long long done,
              long long total)
{
    const int written = WritePrintRows(out, pixels, rows, (size_t)width);
    if (written == 0) ShowProgress(progress, done + rows, total);
    return written;
}

unsigned *AllocateBand(int width, int rows)
{
    const unsigned long long bytes = (unsigned long long)width * (unsigned long long)rows * 4ULL;
    unsigned *band =
        bytes <= (unsigned long long)SIZE_MAX ? static_cast<unsigned *>(std::malloc((size_t)bytes)) : nullptr;
    if (!band) Report(EXIT_TOO_LARGE, "not enough memory for %d rows of %d pixels", rows, width);
    return band;
}

namespace {

int WritePitchTest(const ComposeJob &job, int threads)
{
    const ComposeSettings &s = job.settings;
    char warnings[4][160];
    for (int i = 0, n = ComposeWarnings(job, warnings, 4); i < n; ++i) std::fprintf(stderr, "%s\n", warnings[i]);
    int maxRows = 0;
    for (int band = 0; band < job.bands; ++band) {
        const int rows = PitchTestBandTop(job, band + 1) - PitchTestBandTop(job, band);
        if (rows > maxRows) maxRows = rows;
    }
    unsigned *rows = AllocateBand(s.width, maxRows);
    if (!rows) return EXIT_TOO_LARGE;
    int code = 0;
    PrintOutput *out = OpenPrintOutput(OutputSettingsOf(job, threads), &code);
    Progress progress = StartProgress(job);
    // The head (header and rulers at print size) above the bands.
    const int head = PitchTestHeadRows(job);
    unsigned *headRows = head > 0 ? AllocateBand(s.width, head) : nullptr;
    if (head > 0 && out && !headRows) {
        AbandonPrintOutput(out);
        out = nullptr;
        code = EXIT_TOO_LARGE;
    } else if (head > 0 && out) {
        ComposePitchTestHead(job, headRows);
        if ((code = WriteRows(out, headRows, head, s.width, &progress, 0, s.height)) != 0) out = nullptr;
    }
    std::free(headRows);
    for (int band = 0; out && band < job.bands; ++band) {
        const int top = PitchTestBandTop(job, band), count = PitchTestBandTop(job, band + 1) - top;
        if (ComposePitchTestBand(job, band, rows) != 0) {
            AbandonPrintOutput(out);
            out = nullptr;
            code = Report(EXIT_TOO_LARGE, "not enough memory to compose %d x %d", s.width, s.height);
        } else if ((code = WriteRows(out, rows, count, s.width, &progress, top, s.height)) != 0) {
            out = nullptr;
        }
    }
    EndProgress(progress);
    std::free(rows);
    return out ? FinishPrintOutput(out) : code;
}

// Where the composed bands go: the output, with the progress shown.
struct BandTaker {
    PrintOutput *out;   // nullptr once a write failed (the output is then abandoned)
    Progress *progress;
    int width, height;
};

int TakeBand(void *context, const unsigned *rows, int first, int count)
{
    BandTaker *taker = static_cast<BandTaker *>(context);
    const int code = WriteRows(taker->out, rows, count, taker->width, taker->progress, first, taker->height);
    if (code != 0) taker->out = nullptr;
    return code;
}

// The source: through the readers of our own, band by band, when they
// take every picture, otherwise decoded whole by the codec.
struct Source {
    StreamedSource streamed;
    Picture picture;
    int fromCodec;
    int width, height;
};

// 0, or the exit code after the message.
int OpenSources(const ComposeJob &job, Source *source)
{
    ReaderOutcome declined;
    source->picture = Picture();
    int code = 0;
    if (job.kind == JOB_CALIBRATE || job.quiltCols) {
        // Pictures of our own, and a quilt's tiles, are held whole.
        std::memset(&source->streamed, 0, sizeof source->streamed);
        source->streamed.declinedIndex = -1;
        source->fromCodec = 1;
        if (job.kind == JOB_CALIBRATE) code = MakeCalibration(job, &source->picture);
        else code = LoadPictureFiles(job.inputs, job.inputCount, -1, &declined, &source->picture);
        if (code == 0 && job.quiltCols) code = StripOfQuilt(job, &source->picture);
    } else {
        code = OpenStreamedSource(job, &source->streamed, &declined);
        source->fromCodec = code == STREAMED_TO_CODEC;
        if (source->fromCodec)
            code = LoadPictureFiles(job.inputs, job.inputCount, source->streamed.declinedIndex, &declined,
                                    &source->picture);
    }
    source->width = source->fromCodec ? source->picture.width : source->streamed.width;
    source->height = source->fromCodec ? source->picture.height : source->streamed.height;
    return code;
}

void CloseSources(Source *source)
{
    ReleasePicture(&source->picture);
    CloseStreamedSource(&source->streamed);
}

int PrepareSourcePlan(Source *source, const ComposeSettings &s, int threads, PrintPlan *plan)
{
    if (source->fromCodec) return PreparePrint(source->picture.pixels, source->width, source->height, s, threads, plan);
    if (StartSourceFeed(&source->streamed) != 0) return 1;
    return PrepareBandedPrint(source->width, source->height, s, threads, plan);
}

int ComposeFile(ComposeJob &job, int threads)
{
    if (job.synthesis.count) return ComposeSynthesized(job, threads);
    Source source;
    int code = OpenSources(job, &source);
    if (code != 0) return code;
    char message[400];
    // The calibration pattern is made at the output's size.
    if (job.kind != JOB_CALIBRATE)
        code = KeepAspectRatio(&job, source.width / job.settings.picNum, source.height, message, sizeof message);
    if (code != 0) {
        CloseSources(&source);
        std::fprintf(stderr, "%s\n", message);
        return code;
    }
    char warnings[4][160];
    for (int i = 0, n = ComposeWarnings(job, warnings, 4); i < n; ++i) std::fprintf(stderr, "%s\n", warnings[i]);

    const ComposeSettings &s = job.settings;
    PrintPlan plan;
    const int bandRows = PrintBandRows(s.width, threads);
    unsigned *band = nullptr;
    if (PrepareSourcePlan(&source, s, threads, &plan) != 0 ||
        !(band = AllocateBand(s.width, bandRows < s.height ? bandRows : s.height))) {
        FreePrintPlan(&plan);
        CloseSources(&source);
        return Report(EXIT_TOO_LARGE, "not enough memory to compose %d x %d", s.width, s.height);
    }
    // The composition's threads store the rows too: they are idle then.
    PrintOutputSettings settings = OutputSettingsOf(job, threads);
    settings.storeThreads = plan.pool;
    PrintOutput *out = OpenPrintOutput(settings, &code);
    Progress progress = StartProgress(job);
    if (out) {
        BandTaker taker = {out, &progress, s.width, s.height};
        ReaderOutcome failure;
        SourceFeed *feed = source.fromCodec ? nullptr : &source.streamed.feed;
        const int composed = ComposePrintBands(plan, feed, bandRows, band, TakeBand, &taker, &failure);
        out = taker.out;
        if (composed == PRINT_FEED_FAILED) {
            AbandonPrintOutput(out);
            out = nullptr;
            EndProgress(progress);
            progress.shown = 0;
            code = ReportReaderRefusal(job.inputs[feed->failedPicture], failure);
        } else if (composed != 0) {
            code = composed;
        }
    }
    EndProgress(progress);
    // The output is finished before the plan's threads end.
    const int result = out ? FinishPrintOutput(out) : code;
    std::free(band);
    FreePrintPlan(&plan);
    CloseSources(&source);
    return result;
}

// --threads, or the cores this process may run on.
int ThreadsOf(const ComposeJob &job)
{
    return job.threads > 0 ? job.threads : ThreadsForCores(AllowedCores());
}

} // namespace

int RunZulcompose(int argc, const wchar_t *const *argv)
{
    ComposeJob job;
    char message[400];
    // A profile's settings come first; the options given replace them.
    const wchar_t *profile = ProfilePathOf(argc, argv);
    ProfileEntry entries[PROFILE_MAX_ENTRIES];
    int count = 0;
    if (profile) {
        const int read = ReadProfileFile(profile, entries, &count);
        if (read != 0) return read;
    }
    const std::string profileName = profile ? ShownName(profile) : std::string();
    int parsed = ParseComposeCommandLineWithProfile(argc, argv, entries, count, profileName.c_str(), &job, message,
                                                    sizeof message);
    if (parsed != 0) {
        std::fprintf(stderr, "%s\n", message);
        return parsed;
    }
    if (job.kind == JOB_HELP || job.kind == JOB_VERSION) {
        if (job.kind == JOB_HELP)
            PrintComposeHelp(stdout);
        else
            std::fputs(ComposeVersionText, stdout);
        return EXIT_DONE;
    }
    if (job.saveProfile) {
        const int saved = SaveProfileFile(job);
        if (saved != 0 || job.kind == JOB_SAVE_PROFILE) return saved;
    }
    const Clock::time_point start = Clock::now();
    const int threads = ThreadsOf(job);
    CodecStartup();
    int result = job.kind == JOB_PITCH_TEST ? WritePitchTest(job, threads) : ComposeFile(job, threads);
    CodecShutdown();
    if (result == 0 && !job.quiet) {
        SummaryLine(job, std::chrono::duration<double>(Clock::now() - start).count(), message, sizeof message);
        std::printf("%s\n", message);
        std::fflush(stdout);
    }
    return result;
}
