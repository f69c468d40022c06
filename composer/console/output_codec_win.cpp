// The output stage of zulcompose through the image codec: the rows are
// gathered into one picture and encoded whole when they are complete, under
// a temporary name that becomes OUT only once it is written.  (The streamed
// writers replace this file.)
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "composer/console/cmdline.h"
#include "composer/console/internal.h"
#include "composer/console/output.h"

// Collects the whole picture in one malloc'ed buffer of width x height x 4 bytes, allocated when
// the output is opened, and creates no file before the finishing call. The PrintOutput handle
// carries the settings, its own copy of the path, the buffer and the count of rows filled so far.
// Calls run open, then row appends, then either finish or abandon; both of these free the handle,
// so it must not be used afterwards. Failures are printed on standard error and handed back as
// exit codes.
extern "C" int WINAPI GdipBitmapSetResolution(void *bitmap, float xdpi, float ydpi);

struct PrintOutput {
    PrintOutputSettings settings;
    std::wstring path;
    unsigned *pixels;
    int rows;   // rows appended so far
};

namespace {

std::string ShownName(const wchar_t *name)
{
    char text[600];
    // The length -1 makes the conversion include the terminating zero, so text can be returned as
    // a string. A name whose converted form does not fit in the 600 bytes fails and is shown as
    // "?".
    int n = WideCharToMultiByte(CP_ACP, 0, name, -1, text, (int)sizeof text, nullptr, nullptr);
    if (n <= 0) return "?";
    return text;
}

int Report(int code, const char *text, const wchar_t *name)
{
    std::fprintf(stderr, "zulcompose: %s%s\n", text, name ? ShownName(name).c_str() : "");
    std::fflush(stderr);
    return code;
}

const wchar_t *MimeTypeOf(int format)
{
    static const wchar_t *const types[] = {L"image/bmp", L"image/jpeg", L"image/gif", L"image/png", L"image/tiff"};
    return format >= 0 && format <= 4 ? types[format] : L"";
}

void FreeOutput(PrintOutput *out)
{
    std::free(out->pixels);
    delete out;
}

} // namespace

PrintOutput *OpenPrintOutput(const PrintOutputSettings &settings, int *code)
{
    // Multiplied in 64 bits so that the SIZE_MAX test sees the true size: 40000 x 30000 x 4 is
    // 4,800,000,000 bytes, which a 32-bit process refuses and reports as 4577 MB.
    const unsigned long long bytes = (unsigned long long)settings.width * (unsigned long long)settings.height * 4ULL;
    unsigned *pixels =
        bytes <= (unsigned long long)SIZE_MAX ? static_cast<unsigned *>(std::malloc((size_t)bytes)) : nullptr;
    if (!pixels) {
        std::fprintf(stderr, "zulcompose: a %d x %d output (%llu MB) is more than this process can hold\n",
                     settings.width, settings.height, bytes >> 20);
        *code = EXIT_TOO_LARGE;
        return nullptr;
    }
    PrintOutput *out = new PrintOutput();
    out->settings = settings;
    out->path = settings.path;
    // The settings point at the handle's own string, so the caller's path need not outlive this
    // call.
    out->settings.path = out->path.c_str();
    out->pixels = pixels;
    out->rows = 0;
    return out;
}

int WritePrintRows(PrintOutput *out, const unsigned *pixels, int rows, size_t strideWords)
{
    const int width = out->settings.width;
    for (int r = 0; r < rows && out->rows < out->settings.height; ++r, ++out->rows)
        std::memcpy(out->pixels + (size_t)out->rows * width, pixels + (size_t)r * strideWords,
                    sizeof(unsigned) * (size_t)width);
    return 0;
}

int FinishPrintOutput(PrintOutput *out)
{
    const PrintOutputSettings &s = out->settings;
    CodecImage bitmap = CodecBitmapFromPixels32(out->pixels, s.width, s.height);
    if (!bitmap) {
        std::fprintf(stderr, "zulcompose: a %d x %d image is more than this process can hand to the encoder\n",
                     s.width, s.height);
        FreeOutput(out);
        return EXIT_TOO_LARGE;
    }
    std::free(out->pixels);
    out->pixels = nullptr;
    if (s.dpi > 0) GdipBitmapSetResolution(bitmap, (float)s.dpi, (float)s.dpi);
    CLSID encoder;
    if (CodecFindEncoder(MimeTypeOf(s.format), &encoder) != 0) {
        CodecRelease(bitmap);
        // s and its path live inside out, so the message is made before the output is freed.
        const int code = Report(EXIT_CANNOT_WRITE, "no encoder for ", s.path);
        FreeOutput(out);
        return code;
    }
    std::wstring temporary = out->path + L".zulcompose-part";
    const int quality = s.quality;
    int saved = CodecSaveFile(bitmap, temporary.c_str(), &encoder, s.format == ZUL_FORMAT_JPEG ? &quality : nullptr);
    CodecRelease(bitmap);
    if (saved != 0 || !MoveFileExW(temporary.c_str(), s.path, MOVEFILE_REPLACE_EXISTING)) {
        // A failed save and a failed rename both end here, so neither leaves a partial file beside
        // OUT.
        DeleteFileW(temporary.c_str());
        const int code = Report(EXIT_CANNOT_WRITE, "cannot write ", s.path);
        FreeOutput(out);
        return code;
    }
    FreeOutput(out);
    return 0;
}

void AbandonPrintOutput(PrintOutput *out)
{
    if (out) FreeOutput(out);
}
