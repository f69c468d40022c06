// The output format table.
#include "composer/console/formats.h"

#include <cwchar>
#include <cwctype>

#include "base/check.h"
#include "composer/console/rowformats.h"
#include "zulkan.h"

// clang-format off
const OutputFormat OutputFormats[] = {
    // format          name    extensions                start      band            finish      bgr deflates compressible limit
    {ZUL_FORMAT_BMP,  "BMP",  {L".bmp"},                 StartBmp,  WriteBmpBand,   nullptr,    1,  0,       0,           BMP_MAX_FILE_BYTES, BmpFileBytes},
    {ZUL_FORMAT_JPEG, "JPEG", {L".jpg", L".jpeg"},       StartJpeg, WriteJpegBand,  FinishJpeg, 0,  0,       0,           0,                  nullptr},
    {ZUL_FORMAT_GIF,  "GIF",  {L".gif"},                 nullptr,   nullptr,        nullptr,    0,  0,       0,           0,                  nullptr},
    {ZUL_FORMAT_PNG,  "PNG",  {L".png"},                 StartPng,  WritePngBand,   FinishPng,  0,  1,       0,           0,                  nullptr},
    {ZUL_FORMAT_TIFF, "TIFF", {L".tif", L".tiff"},       StartTiff, WriteTiffBand,  FinishTiff, 0,  0,       1,           0,                  nullptr},
};
// clang-format on
const int OutputFormatCount = static_cast<int>(sizeof OutputFormats / sizeof OutputFormats[0]);

// Searches by the format field, so the table's rows may stand in any order and the ZUL_FORMAT_*
// values need not be indices.
const OutputFormat &OutputFormatOf(int format)
{
    for (int i = 0; i < OutputFormatCount; i++)
        if (OutputFormats[i].format == format) return OutputFormats[i];
    // The negated literal is false, so the check fails whenever no row matched.
    ZUL_CHECK(!"an output format of the table");
    return OutputFormats[0];
}

const OutputFormat *OutputFormatOfFileName(const wchar_t *name)
{
    if (!name) return nullptr;
    // The last dot counts: "a.png.tif" is looked up as ".tif".
    const wchar_t *dot = std::wcsrchr(name, L'.');
    if (!dot) return nullptr;
    wchar_t ext[8];
    size_t n = 0;
    for (const wchar_t *p = dot; *p && n < 7; ++p) ext[n++] = (wchar_t)std::towlower(*p);
    ext[n] = 0;
    // Seven characters, the dot included, fit beside the terminator. Text left over means a longer
    // extension, refused here so that its cut form is not compared: ".jpeg2000" stops at ".jpeg20"
    // with "00" still to come.
    if (dot[n] != 0) return nullptr;
    // Rows with fewer than three extensions have null entries, which must be skipped before
    // wcscmp.
    for (int i = 0; i < OutputFormatCount; i++)
        for (const wchar_t *e : OutputFormats[i].extensions)
            if (e && std::wcscmp(ext, e) == 0) return &OutputFormats[i];
    return nullptr;
}

void FormatExtension(const OutputFormat &format, char *text, size_t size)
{
    size_t used = 0;
    if (size == 0) return;
    // Extensions are ASCII.
    for (const wchar_t *e = format.extensions[0]; *e && used + 1 < size; ++e) text[used++] = (char)*e;
    text[used] = 0;
}

// Appends text to out (size bytes), always terminated.
static void AppendText(char *out, size_t size, size_t *used, const char *text)
{
    // One byte stays free for the terminator, and text that does not fit is cut. The count carries
    // over between calls, so the next piece overwrites the last terminator.
    for (; *text && *used + 1 < size; ++text) out[(*used)++] = *text;
    if (size > 0) out[*used] = 0;
}

void ListOutputExtensions(char *text, size_t size)
{
    size_t used = 0;
    if (size > 0) text[0] = 0;
    for (int i = 0; i < OutputFormatCount; i++) {
        // With five rows, row 0 gets no separator, rows 1 to 3 a comma and row 4 the " or ".
        AppendText(text, size, &used, i == 0 ? "" : i + 1 == OutputFormatCount ? " or " : ", ");
        // Holds seven characters and the terminator, the same limit as in OutputFormatOfFileName.
        char ext[8];
        FormatExtension(OutputFormats[i], ext, sizeof ext);
        AppendText(text, size, &used, ext);
    }
}
