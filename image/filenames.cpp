// File names, formats and dialog filters of image loading and saving.
#include "image/filenames.h"
#include <cwchar>

// Fixed tables and string routines behind image loading and saving, with no state kept between
// calls. The filter index picked in the save dialog is turned into a format number, which selects
// the encoder type and the extension that is then put on the path. Text for the dialogs is built
// from the second table after its full length has been measured. Temporary names are written and
// parsed by one shared pattern, so both sides must change together.
static const SaveFormat SaveFormats[] = {
    {L"image/bmp", L".bmp"},
    {L"image/jpeg", L".jpg"},
    {L"image/gif", L".gif"},
    {L"image/png", L".png"},
    {L"image/tiff", L".tif"},
};

struct DialogFilterEntry {
    const wchar_t *text;
    const wchar_t *pattern;
};

// The save dialog shows a leading part of this table and SaveFormatOfFilterIndex maps by position,
// so a reordering here needs its cases changed too.
static const DialogFilterEntry DialogFilters[LOAD_FILTER_COUNT] = {
    {L"All Files (*.*)", L"*.*"},
    {L"BMP (*.BMP;*.RLE;*.DIB)", L"*.BMP;*.RLE;*.DIB"},
    {L"JPEG (*.JPG;*.JPEG;*.JPE)", L"*.JPG;*.JPEG;*.JPE"},
    {L"CompuServe GIF (*.GIF)", L"*.GIF"},
    {L"PNG (*.PNG)", L"*.PNG"},
    {L"TIFF (*.TIF;*.TIFF)", L"*.TIF;*.TIFF"},
    {L"WMF (*.WMF)", L"*.WMF"},
    {L"EMF (*.EMF)", L"*.EMF"},
    {L"ICO (*.ICO)", L"*.ICO"},
};

const SaveFormat *SaveFormatOf(int format)
{
    if (format < 0 || format >= static_cast<int>(sizeof SaveFormats / sizeof SaveFormats[0]))
        return nullptr;
    return &SaveFormats[format];
}

int SaveFormatOfFilterIndex(int filterIndex)
{
    switch (filterIndex) {
    case 1:   // "All Files" saves as BMP, like the BMP entry
    case 2:
        return 0;
    case 3:
        return 1;
    case 4:
        return 2;
    case 5:
        return 3;
    case 6:
        return 4;
    default:
        return -1;
    }
}

static wchar_t AsciiLower(wchar_t c)
{
    return (c >= L'A' && c <= L'Z') ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// Only the path's characters are lowered, so extension must already be lower case. "a.JPG" matches
// ".jpg", but "a.jpeg" does not and becomes "a.jpeg.jpg".
static bool EndsWithExtension(const wchar_t *path, size_t length, const wchar_t *extension)
{
    const size_t tail = 4;
    if (length < tail || wcslen(extension) != tail)
        return false;
    for (size_t i = 0; i < tail; i++) {
        if (AsciiLower(path[length - tail + i]) != extension[i])
            return false;
    }
    return true;
}

int PathWithExtension(const wchar_t *path, const wchar_t *extension, wchar_t *out, size_t capacity)
{
    if (capacity == 0)
        return 1;
    // Cleared before path is measured, so out must not be the same buffer as path.
    out[0] = 0;
    size_t length = wcslen(path);
    size_t added = EndsWithExtension(path, length, extension) ? 0 : wcslen(extension);
    if (length + added + 1 > capacity)
        return 1;
    wmemcpy(out, path, length);
    wmemcpy(out + length, extension, added);
    out[length + added] = 0;
    return 0;
}

void DirectoryOfPath(const wchar_t *path, wchar_t *out, size_t capacity)
{
    if (capacity == 0)
        return;
    out[0] = 0;
    size_t keep = 0;
    for (size_t i = 0; path[i] != 0; i++) {
        // Keeps the separator itself: "C:\a\b.bmp" ends with keep at 5, giving "C:\a\".
        if (path[i] == L'\\' || path[i] == L'/')
            keep = i + 1;
    }
    if (keep + 1 > capacity)
        return;
    wmemcpy(out, path, keep);
    out[keep] = 0;
}

const wchar_t *FilterPatternOf(int index)
{
    if (index < 1 || index > LOAD_FILTER_COUNT)
        return L"";
    return DialogFilters[index - 1].pattern;
}

// Does no capacity check; BuildDialogFilter measures everything first.
static size_t AppendWithTerminator(const wchar_t *text, wchar_t *out, size_t at)
{
    size_t length = wcslen(text);
    wmemcpy(out + at, text, length);
    out[at + length] = 0;
    return at + length + 1;
}

size_t BuildDialogFilter(int count, wchar_t *out, size_t capacity)
{
    if (count < 0)
        count = 0;
    if (count > LOAD_FILTER_COUNT)
        count = LOAD_FILTER_COUNT;
    // Starts at 1 for the closing 0, so even a count of 0 writes one character and returns 1,
    // distinct from the 0 of a failure.
    size_t needed = 1;
    for (int i = 0; i < count; i++)
        needed += wcslen(DialogFilters[i].text) + 1 + wcslen(DialogFilters[i].pattern) + 1;
    if (needed > capacity)
        return 0;
    size_t at = 0;
    for (int i = 0; i < count; i++) {
        at = AppendWithTerminator(DialogFilters[i].text, out, at);
        at = AppendWithTerminator(DialogFilters[i].pattern, out, at);
    }
    out[at++] = 0;
    return at;
}

void TemporaryFileName(unsigned long pid, unsigned long count, wchar_t *out, size_t capacity)
{
    // The masks hold each number to 8 digits where unsigned long is wider: 4 + 8 + 1 + 8 + 4 and
    // the terminator make 26.
    if (capacity > 0 && std::swprintf(out, capacity, L"~zul%lx-%lx.tmp", pid & 0xFFFFFFFFul, count & 0xFFFFFFFFul) < 0)
        out[0] = 0;
}

// A run of 1 to 8 lower-case hex digits at text, its value in *value; the
// character after it, or nullptr when there is no such run.
static const wchar_t *HexRun(const wchar_t *text, unsigned long *value)
{
    unsigned long v = 0;
    int digits = 0;
    // Goes on to a ninth digit so that an overlong run is noticed and refused below, instead of
    // being cut to eight.
    for (; digits < 9; ++digits, ++text) {
        const wchar_t c = *text;
        if (c >= L'0' && c <= L'9') v = v * 16 + (unsigned long)(c - L'0');
        else if (c >= L'a' && c <= L'f') v = v * 16 + (unsigned long)(c - L'a' + 10);
        else break;
    }
    if (digits < 1 || digits > 8) return nullptr;
    *value = v;
    return text;
}

int TemporaryFileOwner(const wchar_t *name, unsigned long *pid)
{
    unsigned long owner = 0, count = 0;
    if (name == nullptr || std::wcsncmp(name, L"~zul", 4) != 0)
        return 0;
    const wchar_t *at = HexRun(name + 4, &owner);
    if (at == nullptr || *at != L'-')
        return 0;
    // The count is parsed only to check the form. "~zul1a-3.tmp" yields process id 26, and *pid
    // stays untouched unless the whole name matches.
    at = HexRun(at + 1, &count);
    if (at == nullptr || std::wcscmp(at, L".tmp") != 0)
        return 0;
    *pid = owner;
    return 1;
}
