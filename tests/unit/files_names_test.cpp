// Save formats, the extension rule, dialog filters and remembered directories.
#include <gtest/gtest.h>
#include <cwchar>
#include <string>
#include "image/filenames.h"

namespace {

TEST(SaveFormats, MimeTypesAndExtensionsByNumber)
{
    // The format numbers run from 0 to 4 without gaps. The two checks after the loop sit just
    // outside that range, at -1 and 5, where the lookup must give null.
    struct Row { int format; const wchar_t *mime, *ext; } rows[] = {
        {0, L"image/bmp", L".bmp"}, {1, L"image/jpeg", L".jpg"}, {2, L"image/gif", L".gif"},
        {3, L"image/png", L".png"}, {4, L"image/tiff", L".tif"},
    };
    for (const Row &r : rows) {
        const SaveFormat *f = SaveFormatOf(r.format);
        ASSERT_NE(f, nullptr) << r.format;
        EXPECT_STREQ(f->mimeType, r.mime);
        EXPECT_STREQ(f->extension, r.ext);
    }
    EXPECT_EQ(SaveFormatOf(-1), nullptr);
    EXPECT_EQ(SaveFormatOf(5), nullptr);
}

TEST(SaveFormats, FilterIndexOfTheSaveDialog)
{
    // The position in the array is the dialog's filter index, which counts from 1. Index 1 is All
    // Files and falls back to format 0, the same as BMP at index 2; JPEG at 3 gives 1, and TIFF at
    // 6 gives 4. Index 0, negative values and anything past the six save entries give -1.
    const int expected[] = {-1, 0, 0, 1, 2, 3, 4, -1, -1};
    for (int index = 0; index < 9; index++)
        EXPECT_EQ(SaveFormatOfFilterIndex(index), expected[index]) << index;
    EXPECT_EQ(SaveFormatOfFilterIndex(-3), -1);
}

// Turns a refusal into a marker string, so that one comparison covers both outcomes. The format
// must be 0 to 4, since the lookup result is used without a null check.
std::wstring Applied(const wchar_t *path, int format, size_t capacity = ZUL_PATH_CAPACITY)
{
    // Larger than the default capacity, so the limit that takes effect is the one passed in.
    wchar_t out[600];
    if (PathWithExtension(path, SaveFormatOf(format)->extension, out, capacity) != 0)
        return L"<refused>";
    return out;
}

TEST(ExtensionRule, AppendedUnlessTheLastFourCharactersAreTheExtension)
{
    // The comparison ignores case and leaves the path's own spelling alone. "out.jpeg" ends in
    // "jpeg", not ".jpg", so it gains a second extension; "bmp" is shorter than four characters
    // and cannot match; a dot in a directory name does not count.
    struct Row { const wchar_t *path; int format; const wchar_t *expected; } rows[] = {
        {L"out.JPG", 1, L"out.JPG"},
        {L"out", 1, L"out.jpg"},
        {L"out.jpeg", 1, L"out.jpeg.jpg"},
        {L"out.tiff", 4, L"out.tiff.tif"},
        {L"C:\\pics\\a.PNG", 3, L"C:\\pics\\a.PNG"},
        {L"a.PnG", 3, L"a.PnG"},
        {L"a.png", 0, L"a.png.bmp"},
        {L".bmp", 0, L".bmp"},
        {L"bmp", 0, L"bmp.bmp"},
        {L"x.gi", 2, L"x.gi.gif"},
        {L"c:\\d.gif\\x", 2, L"c:\\d.gif\\x.gif"},
        {L"\u753b\u50cf.tif", 4, L"\u753b\u50cf.tif"},
    };
    for (const Row &r : rows)
        EXPECT_EQ(Applied(r.path, r.format), r.expected) << r.path;
}

// The result with its terminator must fit; a path is never cut.
TEST(ExtensionRule, RefusedWhenTheResultDoesNotFit)
{
    std::wstring p255(255, L'a');   // + ".png" = 259 characters + terminator = 260
    EXPECT_EQ(Applied(p255.c_str(), 3), p255 + L".png");
    std::wstring p256(256, L'a');
    EXPECT_EQ(Applied(p256.c_str(), 3), L"<refused>");
    // Appending here would need 264 places with the terminator, so success shows that the ending
    // is checked before the room.
    std::wstring kept = std::wstring(255, L'a') + L".png";   // already ends with it: unchanged
    EXPECT_EQ(Applied(kept.c_str(), 3), kept);
    // "abc.png" needs 8 places and has 4. A refusal leaves an empty string, but with capacity 0
    // not even the terminator may be written.
    wchar_t out[4] = {L'z', L'z', L'z', L'z'};
    EXPECT_EQ(PathWithExtension(L"abc", L".png", out, 4), 1);
    EXPECT_EQ(out[0], 0);
    out[0] = L'z';
    EXPECT_EQ(PathWithExtension(L"abc", L".png", out, 0), 1);
    EXPECT_EQ(out[0], L'z');
}

TEST(RememberedDirectory, CutAfterTheLastSeparator)
{
    struct Row { const wchar_t *path, *expected; } rows[] = {
        {L"C:\\pics\\sub\\a.png", L"C:\\pics\\sub\\"},
        {L"Z:\\tmp/x/y.bmp", L"Z:\\tmp/x/"},
        {L"C:\\a.png", L"C:\\"},
        {L"a.png", L""},
        {L"\\\\server\\share\\f", L"\\\\server\\share\\"},
    };
    for (const Row &r : rows) {
        // Filled beforehand, so the row without a separator shows that the output is really
        // emptied.
        wchar_t out[ZUL_PATH_CAPACITY] = L"junk";
        DirectoryOfPath(r.path, out, ZUL_PATH_CAPACITY);
        EXPECT_STREQ(out, r.expected) << r.path;
    }
    // "C:\pics\" needs 9 places with its terminator; when it does not fit, the result is empty,
    // not a shortened directory.
    wchar_t tiny[4] = L"xy";
    DirectoryOfPath(L"C:\\pics\\a", tiny, 4);
    EXPECT_STREQ(tiny, L"");
}

// Walks the strings of a filter block, each with its own terminator, up to the empty string that
// closes the block. Without that second terminator the walk would run past the end.
std::wstring Entries(const wchar_t *block)
{
    std::wstring joined;
    for (const wchar_t *p = block; *p != 0; p += wcslen(p) + 1)
        joined += std::wstring(p) + L"|";
    return joined;
}

TEST(DialogFilters, OpenDialogHasNineEntriesSaveDialogTheFirstSix)
{
    wchar_t block[512];
    size_t n = BuildDialogFilter(LOAD_FILTER_COUNT, block, 512);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(block[n - 1], 0);
    EXPECT_EQ(block[n - 2], 0);
    const std::wstring six =
        L"All Files (*.*)|*.*|BMP (*.BMP;*.RLE;*.DIB)|*.BMP;*.RLE;*.DIB|JPEG (*.JPG;*.JPEG;*.JPE)|"
        L"*.JPG;*.JPEG;*.JPE|CompuServe GIF (*.GIF)|*.GIF|PNG (*.PNG)|*.PNG|TIFF (*.TIF;*.TIFF)|*.TIF;*.TIFF|";
    EXPECT_EQ(Entries(block), six + L"WMF (*.WMF)|*.WMF|EMF (*.EMF)|*.EMF|ICO (*.ICO)|*.ICO|");
    size_t m = BuildDialogFilter(SAVE_FILTER_COUNT, block, 512);
    EXPECT_EQ(Entries(block), six);
    // Each string's terminator became one "|" in the joined text, so the lengths agree except for
    // the closing terminator. One place fewer must give 0.
    EXPECT_EQ(m, six.size() + 1);
    EXPECT_EQ(BuildDialogFilter(SAVE_FILTER_COUNT, block, m - 1), 0u);
}

TEST(DialogFilters, PatternPresetByIndex)
{
    EXPECT_STREQ(FilterPatternOf(2), L"*.BMP;*.RLE;*.DIB");
    EXPECT_STREQ(FilterPatternOf(1), L"*.*");
    EXPECT_STREQ(FilterPatternOf(9), L"*.ICO");
    EXPECT_STREQ(FilterPatternOf(0), L"");
    EXPECT_STREQ(FilterPatternOf(10), L"");
}

}  // namespace

TEST(TemporaryNames, OnlyTheExactPatternNamesItsProcess)
{
    // Exactly the longest name: 4 for "~zul", 8 digits, a dash, 8 digits, 4 for ".tmp" and the
    // terminator make 26.
    wchar_t name[26];
    TemporaryFileName(0x1f4, 0x2a, name, sizeof name / sizeof name[0]);
    EXPECT_STREQ(name, L"~zul1f4-2a.tmp");
    TemporaryFileName(0xFFFFFFFFul, 0xFFFFFFFFul, name, sizeof name / sizeof name[0]);
    EXPECT_STREQ(name, L"~zulffffffff-ffffffff.tmp");
    unsigned long pid = 7;
    EXPECT_EQ(TemporaryFileOwner(name, &pid), 1);
    EXPECT_EQ(pid, 0xFFFFFFFFul);
    EXPECT_EQ(TemporaryFileOwner(L"~zul1f4-2a.tmp", &pid), 1);
    EXPECT_EQ(pid, 0x1f4ul);
    for (const wchar_t *other : {L"~zul1f4-2a.tmp.bak", L"x~zul1f4-2a.tmp", L"~zul1F4-2a.tmp", L"~zul-2a.tmp",
                                 L"~zul1f4-.tmp", L"~zul1f4_2a.tmp", L"~zul1f4-2a.TMP", L"~zul123456789-1.tmp",
                                 L"~zul1f4-2a", L"~zulg-1.tmp", L"~zul 1-1.tmp", L"", L"~zul"}) {
        // Set again for each name, so that a write to the output on a rejected name shows.
        pid = 7;
        EXPECT_EQ(TemporaryFileOwner(other, &pid), 0) << "for a name of the pattern's look-alikes";
        EXPECT_EQ(pid, 7ul);
    }
    EXPECT_EQ(TemporaryFileOwner(nullptr, &pid), 0);
}
