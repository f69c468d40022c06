// zulcompose --synthesize: reads the pair (or the picture and its depth
// map), finds the disparities, writes what --save-depth and --save-views
// ask for and composes the views band by band.  A rectified pair's views are
// row-local, so each band's source rows are made for every view just before
// the band is composed: memory holds the pictures, their disparity maps and
// one band of view rows, never the views whole.
#include <windows.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "composer/console/depthpng.h"
#include "composer/console/internal.h"
#include "composer/console/loading_win.h"
#include "composer/console/output.h"
#include "composer/console/print.h"
#include "composer/console/report.h"
#include "composer/console/streamed.h"
#include "composer/views/depthmap.h"
#include "composer/views/disparity.h"
#include "composer/views/synthesis.h"

namespace {

// Bytes of view rows a band of the print holds at most (more only when one
// row group alone needs them).
const long long kViewBandBytes = 48LL << 20;

// The pictures of a synthesis, each without padding, and their maps.
struct Views {
    int width = 0, height = 0;
    std::vector<uint32_t> pictures[2];
    DisparityMap maps[2];
    ViewCamera cameras[2];
    ViewSet set = {};
};

// The whole of a file of at most `most` bytes; 0, 1 cannot read (*openError
// the system's error when it could not be opened, else 0), 2 too large.
int ReadWholeFile(const wchar_t *path, long long most, std::vector<unsigned char> *bytes, unsigned long *openError)
{
    *openError = 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *openError = GetLastError();
        return 1;
    }
    LARGE_INTEGER size = {};
    int result = GetFileSizeEx(file, &size) ? 0 : 1;
    if (result == 0 && size.QuadPart > most) result = 2;
    if (result == 0) {
        try {
            bytes->resize((size_t)size.QuadPart);
        } catch (const std::bad_alloc &) {
            result = 2;
        }
    }
    for (size_t done = 0; result == 0 && done < bytes->size();) {
        DWORD got = 0;
        const size_t left = bytes->size() - done;
        if (!ReadFile(file, bytes->data() + done, left > (1u << 30) ? (1u << 30) : (DWORD)left, &got, nullptr) ||
            got == 0)
            result = 1;
        done += got;
    }
    CloseHandle(file);
    return result;
}

// The depth map's samples: a grey PNG read here with every bit, anything
// else through the codec (its grey, or the luminance of a colour file, with
// a warning).  0, or the exit code after its message.
int ReadDepthSamples(const wchar_t *path, std::vector<uint16_t> *samples, int *width, int *height, int *maxSample)
{
    std::vector<unsigned char> bytes;
    const std::string name = ShownName(path);
    unsigned long openError = 0;
    const int read = ReadWholeFile(path, kMaxSourceBytes, &bytes, &openError);
    if (read == 1 && openError != 0) return ReportUnopenedSource(path, openError);
    if (read == 1) return Report(EXIT_BAD_INPUT, "cannot read %s", name.c_str());
    if (read == 2) return Report(EXIT_TOO_LARGE, "%s is too large for a depth map", name.c_str());
    const int grey = DecodeGreyPng(bytes.data(), bytes.size(), kMaxSourcePixels, samples, width, height, maxSample);
    if (grey == GREY_PNG_BROKEN)
        return Report(EXIT_BAD_INPUT, "%s is a grey PNG that cannot be read whole", name.c_str());
    if (grey == GREY_PNG_TOO_LARGE) return Report(EXIT_TOO_LARGE, "%s is too large for a depth map", name.c_str());
    if (grey == GREY_PNG_READ) return 0;
    bytes = std::vector<unsigned char>();
    Picture picture;
    const int code = LoadPictureFiles(&path, 1, -1, nullptr, &picture);
    if (code != 0) return code;
    int colour = 0;
    try {
        samples->resize((size_t)picture.width * picture.height);
    } catch (const std::bad_alloc &) {
        ReleasePicture(&picture);
        return Report(EXIT_TOO_LARGE, "%s is too large for a depth map", name.c_str());
    }
    for (size_t i = 0; i < samples->size(); ++i) {
        const uint32_t p = picture.pixels[i] & 0xFFFFFFu;
        colour |= (p >> 16) != (p & 0xFF) || ((p >> 8) & 0xFF) != (p & 0xFF);
        (*samples)[i] = (uint16_t)GreyOf(p);
    }
    *width = picture.width;
    *height = picture.height;
    *maxSample = 255;
    ReleasePicture(&picture);
    if (colour)
        std::fprintf(stderr, "zulcompose: warning: %s is not grey: its luminance is taken as depth\n", name.c_str());
    return 0;
}

int DepthOfPicture(const ComposeJob &job, Views *v)
{
    std::vector<uint16_t> samples;
    int width = 0, height = 0, maxSample = 0;
    const int code = ReadDepthSamples(job.synthesis.depthFile, &samples, &width, &height, &maxSample);
    if (code != 0) return code;
    if (width != v->width || height != v->height)
        return Report(EXIT_BAD_INPUT, "%s is %d x %d, %s %d x %d: a depth map must be of its picture's size",
                      ShownName(job.synthesis.depthFile).c_str(), width, height, ShownName(job.inputs[0]).c_str(),
                      v->width, v->height);
    try {
        DisparityFromDepthSamples(samples.data(), width, height, maxSample, job.synthesis.depthNearBlack,
                                  job.synthesis.disparityMin, job.synthesis.disparityMax, &v->maps[0]);
    } catch (const std::bad_alloc &) {
        return Report(EXIT_TOO_LARGE, "not enough memory for the disparity of %d x %d", width, height);
    }
    return 0;
}

int DepthOfPair(const ComposeJob &job, int threads, Views *v)
{
    DisparityOptions options;
    options.threads = threads;
    if (job.synthesis.disparityGiven) {
        options.rangeGiven = true;
        options.minDisparity = (int)std::floor(job.synthesis.disparityMin);
        options.maxDisparity = (int)std::ceil(job.synthesis.disparityMax);
    }
    const StereoPicture left = {v->width, v->height, v->pictures[0].data()};
    const StereoPicture right = {v->width, v->height, v->pictures[1].data()};
    char message[300] = "";
    const int result = EstimateDisparity(left, right, options, &v->maps[0], &v->maps[1], message, sizeof message);
    const std::string name = ShownName(job.inputs[0]);
    if (result == DISPARITY_NO_MEMORY)
        return Report(EXIT_TOO_LARGE, "%s: not enough memory to find the disparity", name.c_str());
    if (result != 0) return Report(EXIT_BAD_INPUT, "%s: %s", name.c_str(), message);
    if (message[0]) std::fprintf(stderr, "zulcompose: warning: %s\n", message);
    return 0;
}

// The pictures and their disparities; 0, or the exit code after its message.
// Room for `count` pictures of the strip's width (pictures side by side)
// and height; 0, or the exit code after its message.
int SizeViews(const ComposeJob &job, int count, int stripWidth, int height, Views *v)
{
    v->width = stripWidth / count;
    v->height = height;
    if (v->width < 1)
        return Report(EXIT_BAD_INPUT, "%s is 1 pixel wide: it holds no pair", ShownName(job.inputs[0]).c_str());
    try {
        for (int i = 0; i < count; ++i) v->pictures[i].resize((size_t)v->width * height);
    } catch (const std::bad_alloc &) {
        return Report(EXIT_TOO_LARGE, "not enough memory for the pictures of %s", ShownName(job.inputs[0]).c_str());
    }
    return 0;
}

// Row y of the pictures side by side (stripRow) into the views' pictures,
// as 0x00RRGGBB words (the codec and the readers leave the fourth byte set).
void TakeStripRow(const unsigned *stripRow, int y, int count, Views *v)
{
    for (int i = 0; i < count; ++i) {
        const unsigned *from = stripRow + (size_t)i * v->width;
        uint32_t *to = v->pictures[i].data() + (size_t)y * v->width;
        for (int x = 0; x < v->width; ++x) to[x] = from[x] & 0xFFFFFFu;
    }
}

// The pictures through the codec, as one strip.
int ReadThroughCodec(const ComposeJob &job, int count, int declinedIndex, const ReaderOutcome &declined, Views *v)
{
    Picture strip;
    int code = LoadPictureFiles(job.inputs, job.inputCount, declinedIndex, &declined, &strip);
    if (code == 0) code = SizeViews(job, count, strip.width, strip.height, v);
    for (int y = 0; code == 0 && y < strip.height; ++y)
        TakeStripRow(strip.pixels + (size_t)y * strip.width, y, count, v);
    ReleasePicture(&strip);
    return code;
}

// The pictures: through the readers of our own a row at a time, with no
// decoded copy beside them, or else through the codec.  0, or the exit code
// after its message.
int ReadPictures(const ComposeJob &job, int count, Views *v)
{
    StreamedSource streamed;
    ReaderOutcome declined;
    int code = OpenStreamedSource(job, &streamed, &declined);
    if (code == STREAMED_TO_CODEC) return ReadThroughCodec(job, count, streamed.declinedIndex, declined, v);
    if (code == 0) code = SizeViews(job, count, streamed.width, streamed.height, v);
    std::vector<unsigned> row;
    try {
        if (code == 0) row.resize((size_t)streamed.width);
    } catch (const std::bad_alloc &) {
        code = Report(EXIT_TOO_LARGE, "not enough memory for the pictures of %s", ShownName(job.inputs[0]).c_str());
    }
    const int frameWidth = streamed.width / (job.inputCount > 0 ? job.inputCount : 1);
    for (int y = 0; code == 0 && y < streamed.height; ++y) {
        for (int f = 0; code == 0 && f < job.inputCount; ++f) {
            ReaderOutcome failure;
            if (ReadPictureRow(streamed.readers[f], y, row.data() + (size_t)f * frameWidth, &failure) != 0)
                code = ReportReaderRefusal(job.inputs[f], failure);
        }
        if (code == 0) TakeStripRow(row.data(), y, count, v);
    }
    CloseStreamedSource(&streamed);
    return code;
}

int PrepareViews(ComposeJob &job, int threads, Views *v)
{
    const int count = job.synthesis.depthFile ? 1 : 2;
    int code = ReadPictures(job, count, v);
    if (code == 0) code = count == 1 ? DepthOfPicture(job, v) : DepthOfPair(job, threads, v);
    if (code != 0) return code;
    for (int i = 0; i < count; ++i)
        v->cameras[i] = {{v->width, v->height, v->pictures[i].data()}, &v->maps[i], count == 1 ? 0.5 : (double)i};
    v->set = {v->cameras, count, job.synthesis.count, job.synthesis.baseline};
    job.synthesis.found = DisparitySpan(v->maps[0], &job.synthesis.foundMin, &job.synthesis.foundMax);
    return 0;
}

int SaveDepth(const ComposeJob &job, const Views &v)
{
    std::vector<unsigned char> png;
    long long clamped = 0;
    if (EncodeDisparityPng(v.maps[0], &png, &clamped) != 0)
        return Report(EXIT_TOO_LARGE, "not enough memory to write %s", ShownName(job.synthesis.saveDepth).c_str());
    if (clamped > 0)
        std::fprintf(stderr, "zulcompose: warning: %s holds 0 to 255.996 pixels: %lld disparities were held to that\n",
                     ShownName(job.synthesis.saveDepth).c_str(), clamped);
    if (WriteBytesReplacing(job.synthesis.saveDepth, png.data(), png.size()) != 0)
        return Report(EXIT_CANNOT_WRITE, "cannot write %s", ShownName(job.synthesis.saveDepth).c_str());
    return 0;
}

// Each view to its file, a band of rows at a time.
int SaveViews(const ComposeJob &job, const Views &v, int threads)
{
    const int bandRows = LoadBandRows(v.width);
    const int rows = bandRows < v.height ? bandRows : v.height;
    std::vector<int> rowList((size_t)rows);
    unsigned *band = AllocateBand(v.width, rows);
    if (!band) return EXIT_TOO_LARGE;
    int code = 0;
    for (int k = 0; k < job.synthesis.count && code == 0; ++k) {
        wchar_t name[1024];
        ViewFileName(job.synthesis.saveViews, k, name, 1024);
        PrintOutputSettings o = OutputSettingsOf(job, threads);
        o.path = name;
        o.format = FormatOfFileName(name);
        o.width = v.width;
        o.height = v.height;
        PrintOutput *out = OpenPrintOutput(o, &code);
        for (int y = 0; out && y < v.height; y += rows) {
            const int n = v.height - y < rows ? v.height - y : rows;
            for (int i = 0; i < n; ++i) rowList[(size_t)i] = y + i;
            SynthesizeViewRows(v.set, k, 1, rowList.data(), n, band, (size_t)v.width, threads);
            if ((code = WritePrintRows(out, band, n, (size_t)v.width)) != 0) out = nullptr;
        }
        if (out) code = FinishPrintOutput(out);
    }
    std::free(band);
    return code;
}

// The view rows of one band of the print: a row of every view for each
// source row the band reads, side by side.
struct ViewBand {
    std::vector<unsigned char> needed;
    std::vector<int> rowList;
    unsigned *rows = nullptr;
    long long capacity = 0;   // source rows it holds
};

// Rows of output from y on that the band can make: halved (whole row
// groups in the default mode) until their source rows fit.  The rows'
// list is then in band->rowList.
int FitBand(const PrintPlan &plan, int y, int rows, ViewBand *band)
{
    const int unit = plan.settings.print ? 1 : 3;
    for (;;) {
        MarkPrintSourceRows(plan, y, rows, band->needed.data());
        band->rowList.clear();
        for (int r = 0; r < plan.sourceHeight; ++r)
            if (band->needed[(size_t)r]) band->rowList.push_back(r);
        if ((long long)band->rowList.size() <= band->capacity || rows <= unit) return rows;
        rows /= 2;
        rows = rows < unit ? unit : rows - rows % unit;
    }
}

// Room for the band's source rows of every view; 0, or 1 no memory.
int ReserveViewRows(ViewBand *band, long long sourceRows, long long rowWords)
{
    if (sourceRows <= band->capacity) return 0;
    std::free(band->rows);
    const unsigned long long bytes = (unsigned long long)sourceRows * rowWords * 4ULL;
    band->rows = bytes <= SIZE_MAX ? static_cast<unsigned *>(std::malloc((size_t)bytes)) : nullptr;
    band->capacity = band->rows ? sourceRows : 0;
    return band->rows ? 0 : 1;
}

int ComposeViews(const ComposeJob &job, const Views &v, int threads)
{
    const ComposeSettings &s = job.settings;
    const long long rowWords = (long long)v.width * job.synthesis.count;
    PrintPlan plan;
    ViewBand viewBand;
    const int bandRows = PrintBandRows(s.width, threads);
    unsigned *band = nullptr;
    int failed = PrepareBandedPrint((int)rowWords, v.height, s, threads, &plan) != 0;
    try {
        viewBand.needed.resize((size_t)v.height);
        viewBand.rowList.reserve((size_t)v.height);
    } catch (const std::bad_alloc &) {
        failed = 1;
    }
    const long long fit = kViewBandBytes / (4 * rowWords);
    if (!failed) failed = ReserveViewRows(&viewBand, fit < 1 ? 1 : fit, rowWords);
    if (failed || !(band = AllocateBand(s.width, bandRows < s.height ? bandRows : s.height))) {
        FreePrintPlan(&plan);
        std::free(viewBand.rows);
        return Report(EXIT_TOO_LARGE, "not enough memory to compose %d x %d", s.width, s.height);
    }
    int code = 0;
    PrintOutput *out = OpenPrintOutput(OutputSettingsOf(job, threads), &code);
    Progress progress = StartProgress(job);
    for (int y = 0, rows = 0; out && y < s.height; y += rows) {
        rows = FitBand(plan, y, s.height - y < bandRows ? s.height - y : bandRows, &viewBand);
        const int count = (int)viewBand.rowList.size();
        if (ReserveViewRows(&viewBand, count, rowWords) != 0) {
            AbandonPrintOutput(out);
            out = nullptr;
            code = Report(EXIT_TOO_LARGE, "not enough memory to compose %d x %d", s.width, s.height);
            break;
        }
        SynthesizeViewRows(v.set, 0, job.synthesis.count, viewBand.rowList.data(), count, viewBand.rows,
                           (size_t)rowWords, threads);
        for (int i = 0; i < count; ++i) plan.rows[viewBand.rowList[(size_t)i]] = viewBand.rows + (size_t)i * rowWords;
        ComposePrintRows(plan, y, rows, band, (size_t)s.width);
        if ((code = WriteRows(out, band, rows, s.width, &progress, y, s.height)) != 0) out = nullptr;
    }
    EndProgress(progress);
    std::free(band);
    std::free(viewBand.rows);
    FreePrintPlan(&plan);
    return out ? FinishPrintOutput(out) : code;
}

} // namespace

int ComposeSynthesized(ComposeJob &job, int threads)
{
    Views v;
    int code = PrepareViews(job, threads, &v);
    char message[400];
    if (code == 0 && (code = KeepAspectRatio(&job, v.width, v.height, message, sizeof message)) != 0)
        std::fprintf(stderr, "%s\n", message);
    if (code != 0) return code;
    char warnings[4][160];
    for (int i = 0, n = ComposeWarnings(job, warnings, 4); i < n; ++i) std::fprintf(stderr, "%s\n", warnings[i]);
    if (job.synthesis.saveDepth && (code = SaveDepth(job, v)) != 0) return code;
    if (job.synthesis.saveViews && (code = SaveViews(job, v, threads)) != 0) return code;
    return ComposeViews(job, v, threads);
}
