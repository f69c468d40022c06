// zulcompose, the composer without windows: reads a stereo pair through the
// image codec, composes it row group by row group with the composer's own
// interleave (no work image, so the size is not bound by the screen) and
// writes the result through the codec under a temporary name that becomes
// OUT only once it is complete.  It links the composition code and the codec,
// not the control window or any other window of the framework.
#include <windows.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <string>
#include <thread>

#include "composer/console/cmdline.h"
#include "composer/console/internal.h"
#include "composer/console/output.h"
#include "composer/console/print.h"
#include "composer/console/zulcompose.h"

namespace {

// A file name for a message, in the ANSI code page of the console.  (The
// framework's own converter lives beside the control window's helpers,
// which this program does not link.)
std::string ShownName(const wchar_t *name)
{
    char text[600];
    int n = WideCharToMultiByte(CP_ACP, 0, name, -1, text, (int)sizeof text, nullptr, nullptr);
    if (n <= 0) return "?";
    return text;
}

// One line on standard error; returns code.
__attribute__((format(printf, 2, 3))) int Report(int code, const char *format, ...)
{
    char line[800];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    std::fprintf(stderr, "zulcompose: %s\n", line);
    std::fflush(stderr);
    return code;
}

// A decoded picture as 32-bit 0x00RRGGBB words, top row first, in a
// device-independent section the codec draws into.
struct Picture {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
    unsigned *pixels;
    int width, height;
};

void ReleasePicture(Picture *p)
{
    if (p->dc) {
        if (p->previous) SelectObject(p->dc, p->previous);
        DeleteDC(p->dc);
    }
    if (p->bitmap) DeleteObject(p->bitmap);
    *p = Picture();
}

// Reads PAIR; 0, or the exit code after its message.
int LoadPicture(const wchar_t *path, Picture *out)
{
    *out = Picture();
    CodecImage image = CodecLoadFile(path);
    int width = 0, height = 0;
    CodecGetSize(image, &width, &height);
    if (!image || width <= 0 || height <= 0) {
        CodecRelease(image);
        return Report(EXIT_BAD_INPUT, "cannot read %s as an image", ShownName(path).c_str());
    }
    if ((long long)width * height > 0x7FFFFFFFLL / 4) {
        CodecRelease(image);
        return Report(EXIT_TOO_LARGE, "%s is %d x %d pixels, more than this process can hold",
                      ShownName(path).c_str(), width, height);
    }
    BITMAPINFO info = {};
    SetTopDownHeader(&info.bmiHeader, width, height, 32);
    void *bits = nullptr;
    out->dc = CreateCompatibleDC(nullptr);
    out->bitmap = out->dc ? CreateDIBSection(out->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!out->bitmap || !bits) {
        CodecRelease(image);
        ReleasePicture(out);
        return Report(EXIT_TOO_LARGE, "%s is %d x %d pixels, more than this process can hold",
                      ShownName(path).c_str(), width, height);
    }
    out->previous = SelectObject(out->dc, out->bitmap);
    std::memset(bits, 0, (size_t)width * height * 4);
    int drawn = CodecDrawImage(image, out->dc, 0, 0, width, height);
    CodecRelease(image);
    GdiFlush();
    if (drawn != 0) {
        ReleasePicture(out);
        return Report(EXIT_BAD_INPUT, "cannot read %s as an image", ShownName(path).c_str());
    }
    out->pixels = static_cast<unsigned *>(bits);
    out->width = width;
    out->height = height;
    return 0;
}

// Writes width x height words to OUT through a temporary file beside it, and
// frees them.  0, or the exit code after its message; OUT is untouched on
// failure.
int SaveComposition(const ComposeJob &job, unsigned *pixels, int width, int height)
{
    unsigned cores = std::thread::hardware_concurrency();
    PrintOutputSettings settings = {job.output, job.format, width, height, job.dpi, 100, 0, cores ? (int)cores : 1};
    int code = 0;
    PrintOutput *out = OpenPrintOutput(settings, &code);
    if (out) {
        code = WritePrintRows(out, pixels, height, (size_t)width);
        if (code == 0) code = FinishPrintOutput(out);
    }
    std::free(pixels);
    return code;
}

// The output's pixels, or nullptr after the message.
unsigned *AllocateOutput(int width, int height)
{
    unsigned long long bytes = (unsigned long long)width * (unsigned long long)height * 4ULL;
    unsigned *out = bytes <= (unsigned long long)SIZE_MAX ? static_cast<unsigned *>(std::malloc((size_t)bytes)) : nullptr;
    if (!out)
        Report(EXIT_TOO_LARGE, "a %d x %d output (%llu MB) is more than this process can hold", width, height,
               bytes >> 20);
    return out;
}

int WritePitchTest(const ComposeJob &job)
{
    const ComposeSettings &s = job.settings;
    unsigned *out = AllocateOutput(s.width, s.height);
    if (!out) return EXIT_TOO_LARGE;
    if (ComposePitchTest(job, out) != 0) {
        std::free(out);
        return Report(EXIT_TOO_LARGE, "not enough memory to compose %d x %d", s.width, s.height);
    }
    return SaveComposition(job, out, s.width, s.height);
}

int ComposeFile(const ComposeJob &job)
{
    Picture source;
    int loaded = LoadPicture(job.input, &source);
    if (loaded != 0) return loaded;
    const ComposeSettings &s = job.settings;
    unsigned *out = AllocateOutput(s.width, s.height);
    if (!out) {
        ReleasePicture(&source);
        return EXIT_TOO_LARGE;
    }
    int composed = ComposeStreamed(source.pixels, source.width, source.height, s, out);
    ReleasePicture(&source);
    if (composed != 0) {
        std::free(out);
        return Report(EXIT_TOO_LARGE, "not enough memory to compose %d x %d", s.width, s.height);
    }
    return SaveComposition(job, out, s.width, s.height);
}

} // namespace

int RunZulcompose(int argc, const wchar_t *const *argv)
{
    ComposeJob job;
    char message[400];
    int parsed = ParseComposeCommandLine(argc, argv, &job, message, sizeof message);
    if (parsed != 0) {
        std::fprintf(stderr, "%s\n", message);
        return parsed;
    }
    if (job.kind == JOB_HELP) {
        std::fputs(ComposeHelpText, stdout);
        return EXIT_DONE;
    }
    CodecStartup();
    int result = job.kind == JOB_PITCH_TEST ? WritePitchTest(job) : ComposeFile(job);
    CodecShutdown();
    return result;
}
