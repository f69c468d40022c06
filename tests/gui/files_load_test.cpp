// Loading image files into the current image through the real codec, and
// files dropped on an image window.
#include <gtest/gtest.h>
#include <climits>
#include <string>
#include <vector>
#include "files_support.h"
#include <shlobj.h>
#include "harness.h"

using namespace filestest;

namespace {

// The same pattern written as PNG, BMP (padded rows), TIFF and GIF: each
// loads into a 32-bit image exactly, red and blue in place, no flip.
TEST(FilesLoad, LosslessFilesOfEveryFormatGiveThePattern)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(0, 32, kPatternW, kPatternH), 0);
        for (const char *name : {"pattern7x5.png", "pattern7x5.bmp", "pattern7x5.tif", "pattern7x5.gif"}) {
            Fill32(0, 0x00123456);
            ASSERT_EQ(Load(Data(name)), 0) << name;
            std::vector<unsigned int> px = Pixels32(0);
            for (int y = 0; y < kPatternH; y++)
                for (int x = 0; x < kPatternW; x++)
                    EXPECT_EQ(Low24(px[y * kPatternW + x]), Pattern(x, y)) << name << " at " << x << "," << y;
        }
        EXPECT_TRUE(NoDialogOpen());
    });
}

// Files compared with what an independent decoder (ImageMagick) reads from
// them (tests/data/reference): JPEG within a small tolerance, the rest
// exactly.  Multi-frame files give their first frame.
TEST(FilesLoad, RealFilesMatchAnIndependentDecoder)
{
    struct Case {
        const char *name;
        int width, height, tolerance;
    } cases[] = {
        {"quads16.jpg", 16, 16, 3},
        {"multipage.tif", 10, 15, 0},
        {"no_time_for_that_tiny.gif", 14, 25, 0},
        {"palette_color.png", 10, 10, 0},
    };
    gui::RunFramework(nullptr, nullptr, [&] {
        int slot = 0;
        for (const Case &c : cases) {
            ASSERT_EQ(Create(slot, 32, c.width, c.height), 0) << c.name;
            ASSERT_EQ(Load(Data(c.name)), 0) << c.name;
            std::vector<unsigned char> ref = gui::ReadFileBytes(Data((std::string("reference/") + c.name + ".rgb").c_str()));
            ASSERT_EQ(ref.size(), static_cast<size_t>(c.width * c.height * 3)) << c.name;
            std::vector<unsigned int> px = Pixels32(slot);
            int worst = 0;
            for (int i = 0; i < c.width * c.height; i++) {
                int expected = (ref[3 * i] << 16) | (ref[3 * i + 1] << 8) | ref[3 * i + 2];
                worst = std::max(worst, ChannelDistance(Low24(px[i]), expected));
            }
            EXPECT_LE(worst, c.tolerance) << c.name;
            slot++;
        }
    });
}

// A larger real file: its size from the codec, a few pixels, and an 8-bit
// load that takes exactly the file's 19 colours.
TEST(FilesLoad, IndexedPngWith19ColoursInto8BitImage)
{
    const int fileColours[19] = {0x000000, 0x030303, 0x020202, 0x040404, 0x050505, 0x060606, 0x070707,
                                 0x010101, 0x0F0F0F, 0x0D0D0D, 0x0E0E0E, 0x111111, 0x101010, 0x121212,
                                 0x0A0A0A, 0x0B0B0B, 0x090909, 0x00FF00, 0xFFFFFF};
    gui::RunFramework(nullptr, nullptr, [&] {
        int w = 0, h = 0;
        std::wstring wide = gui::Widen(Data("green_palette.png"));
        gui::OnWorker([&] { CodecImageSize(wide.c_str(), &w, &h); });
        EXPECT_EQ(w, 320);
        EXPECT_EQ(h, 240);
        ASSERT_EQ(Create(0, 8, 320, 240), 0);
        ASSERT_EQ(Load(Data("green_palette.png")), 0);
        std::vector<int> pal = Palette(0);
        for (int i = 0; i < 19; i++)
            EXPECT_EQ(pal[i], fileColours[i]) << "entry " << i;
        for (int i = 19; i < 256; i++)
            EXPECT_EQ(pal[i], i * 0x010101) << "entry " << i << " is past the file's table";
    });
}

// The file's colour table replaces the image's from entry 0, then the
// pixels are drawn: an indexed file gives back its own indices.  The row
// padding of the 8-bit image (width 7, rows of 8) is left alone.
TEST(FilesLoad, IndexedPngInto8BitImageWithItsColourTable)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(0, 8, kPatternW, kPatternH), 0);
        Fill8(0, 0);
        ASSERT_EQ(Load(Data("indexed7x5.png")), 0);
        std::vector<int> pal = Palette(0);
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(pal[i], kPalette6[i]) << "entry " << i;
        for (int i = 6; i < 256; i++)
            ASSERT_EQ(pal[i], i * 0x010101) << "entry " << i;
        std::vector<unsigned char> bytes = Bytes8(0);
        for (int y = 0; y < kPatternH; y++) {
            for (int x = 0; x < kPatternW; x++)
                EXPECT_EQ(bytes[y * 8 + x], Indexed(x, y)) << x << "," << y;
            EXPECT_EQ(bytes[y * 8 + 7], 0) << "padding of row " << y;
        }
    });
}

// A file the codec gives no colours for (an animated GIF: table count 0)
// keeps the image's table; one with a short table (4 entries) replaces
// only those.
TEST(FilesLoad, ColourTableEntriesAreOnlyThoseTheFileHolds)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(0, 8, 14, 25), 0);
        ASSERT_EQ(Load(Data("no_time_for_that_tiny.gif")), 0);
        std::vector<int> pal = Palette(0);
        for (int i = 0; i < 256; i++)
            ASSERT_EQ(pal[i], i * 0x010101) << "entry " << i;

        ASSERT_EQ(Create(1, 8, 5, 3), 0);
        ASSERT_EQ(Load(Data("foo3x5x4indexed.png")), 0);
        pal = Palette(1);
        const int four[4] = {0x0000FF, 0x001FFF, 0x7F00FF, 0xC0C0FF};
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(pal[i], four[i]) << "entry " << i;
        for (int i = 4; i < 256; i++)
            ASSERT_EQ(pal[i], i * 0x010101) << "entry " << i;
    });
}

// The file is drawn over the image: where it is fully transparent (the
// middle row of this indexed PNG) the image keeps its pixels.
TEST(FilesLoad, TransparentPixelsLeaveTheImageAsItWas)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(0, 32, 5, 3), 0);
        Fill32(0, 0x00ABCDEF);
        ASSERT_EQ(Load(Data("foo3x5x4indexed.png")), 0);
        std::vector<unsigned int> px = Pixels32(0);
        const int rows[3] = {0x7F00FF, 0xABCDEF, 0x001FFF};
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(Low24(px[y * 5 + x]), rows[y]) << x << "," << y;
    });
}

// Positions: a negative offset shifts the file up and left, a positive one
// covers only part of the image, and one wholly outside draws nothing;
// parts outside the image are clipped.
TEST(FilesLoad, OffsetsAndClipping)
{
    struct Case {
        int x, y;
    } cases[] = {{-2, -1}, {3, 2}, {-10, -10}, {100, 0}, {0, 0}, {-6, -4}, {INT_MAX - 2, 0}, {INT_MIN, INT_MIN}};
    const int W = 5, H = 4;
    const unsigned int marker = 0x00ABCDEF;
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create(0, 32, W, H), 0);
        for (const Case &c : cases) {
            Fill32(0, marker);
            ASSERT_EQ(Load(Data("pattern7x5.png"), c.x, c.y), 0);
            std::vector<unsigned int> px = Pixels32(0);
            for (int y = 0; y < H; y++) {
                for (int x = 0; x < W; x++) {
                    long long fx = static_cast<long long>(x) - c.x, fy = static_cast<long long>(y) - c.y;
                    bool covered = fx >= 0 && fx < kPatternW && fy >= 0 && fy < kPatternH;
                    unsigned int got = px[y * W + x];
                    if (covered)
                        EXPECT_EQ(Low24(got), Pattern(static_cast<int>(fx), static_cast<int>(fy))) << c.x << "," << c.y << " pixel " << x << "," << y;
                    else
                        EXPECT_EQ(got, marker) << c.x << "," << c.y << " pixel " << x << "," << y;
                }
            }
        }
    });
}

TEST(FilesLoad, NegativeOffsetInto8BitImage)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(0, 8, 5, 3), 0);
        Fill8(0, 0);
        ASSERT_EQ(Load(Data("indexed7x5.png"), -1, -1), 0);
        std::vector<unsigned char> bytes = Bytes8(0);
        for (int y = 0; y < 3; y++) {
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(bytes[y * 8 + x], Indexed(x + 1, y + 1)) << x << "," << y;
            for (int x = 5; x < 8; x++)
                EXPECT_EQ(bytes[y * 8 + x], 0) << "padding " << x << "," << y;
        }
    });
}

// base + "pattern7x5.png" padded with ".\\" segments to exactly length bytes:
// the same file under a longer name.
std::string PaddedPath(const std::string &base, const std::string &name, size_t length)
{
    std::string padding;
    size_t n = length - base.size() - name.size();
    if (n % 2)
        padding = "\\";
    while (padding.size() < n)
        padding += ".\\";
    return base + padding + name;
}

TEST(FilesLoad, PathOf259BytesLoadsAndOf260IsRefused)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(0, 32, kPatternW, kPatternH), 0);
        std::string fits = PaddedPath(Data(""), "pattern7x5.png", 259);
        ASSERT_EQ(fits.size(), 259u);
        EXPECT_EQ(Load(fits), 0);
        EXPECT_EQ(Low24(Pixels32(0)[0]), 0xFF0000);
        Fill32(0, 0);
        std::string tooLong = PaddedPath(Data(""), "pattern7x5.png", 260);
        ASSERT_EQ(tooLong.size(), 260u);
        EXPECT_EQ(Load(tooLong), 1);
        EXPECT_EQ(Pixels32(0)[0], 0u);
    });
}

// ANSI names beyond ASCII reach the codec as the same file: "été.png" in
// code page 1252 (the double-byte case is FilesCp932).
TEST(FilesLoad, NonAsciiAnsiNamesLoadAndSave)
{
    if (GetACP() != 1252)
        GTEST_SKIP() << "needs the Western ANSI code page";
    gui::RunFramework(nullptr, nullptr, [] {
        std::string folder = FreshFolder("files_ansi");
        std::wstring wideName = gui::Widen(folder) + L"\\\u00e9t\u00e9.png";
        ASSERT_TRUE(CopyFileW(gui::Widen(Data("pattern7x5.png")).c_str(), wideName.c_str(), FALSE));
        ASSERT_EQ(Create(0, 32, kPatternW, kPatternH), 0);
        EXPECT_EQ(Load(folder + "\\\xE9t\xE9.png"), 0);
        EXPECT_EQ(Low24(Pixels32(0)[kPatternW - 1]), 0x0000FF);
        EXPECT_EQ(Save(kPatternW, kPatternH, ZUL_FORMAT_BMP, folder + "\\\xC0 \xFF"), 0);
        DWORD a = GetFileAttributesW((gui::Widen(folder) + L"\\\u00c0 \u00ff.bmp").c_str());
        EXPECT_NE(a, INVALID_FILE_ATTRIBUTES);
    });
}

// Unreadable input of every kind: result 1, pixels and colour table as they
// were, no message, and the framework goes on working.
TEST(FilesLoad, BadFilesGiveOneAndLeaveTheImageUntouched)
{
    std::vector<std::string> paths;
    for (const char *name : {"empty.png", "not_an_image.png", "truncated.png", "truncated.jpg", "huge_declared.png",
                             "huge_declared.bmp", "multipage_rgb.tif", "no_such_file.png", "reference"})
        paths.push_back(Data(name));
    paths.push_back("");
    paths.push_back(Data("") + std::string(300, 'x') + ".png");   // longer than a path may be
    paths.push_back(PaddedPath(Data(""), "pattern7x5.png", 260));  // names a real file, one byte too long
    gui::RunFramework(nullptr, nullptr, [&] {
        ASSERT_EQ(Create(0, 32, kPatternW, kPatternH), 0);
        ASSERT_EQ(Create(1, 8, kPatternW, kPatternH), 0);
        int ramp[256];
        for (int i = 0; i < 256; i++)
            ramp[i] = 0x030201 * (255 - i) & 0xFFFFFF;
        gui::OnWorker([&] { ZUL_SetPalette(ramp, 256); });
        Fill32(0, 0x00ABCDEF);
        Fill8(1, 0x5A);
        for (const std::string &path : paths) {
            for (int slot : {0, 1}) {
                gui::OnWorker([&] { ZUL_SelectImage(slot); });
                EXPECT_EQ(Load(path), 1) << path << " into slot " << slot;
            }
            for (unsigned int v : Pixels32(0))
                ASSERT_EQ(v, 0x00ABCDEFu) << path;
            for (unsigned char v : Bytes8(1))
                ASSERT_EQ(v, 0x5A) << path;
            std::vector<int> pal = Palette(1);
            for (int i = 0; i < 256; i++)
                ASSERT_EQ(pal[i], ramp[i]) << path << " entry " << i;
        }
        EXPECT_TRUE(NoDialogOpen());
        gui::OnWorker([] { ZUL_SelectImage(0); });
        EXPECT_EQ(Load(Data("pattern7x5.png")), 0);
    });
}

TEST(FilesLoad, NoLiveCurrentImageGivesTwo)
{
    gui::RunFramework(nullptr, nullptr, [] {
        for (int current : {0, 5, 255, 256, -1, 100000}) {
            int result = gui::OnWorkerResult([&] {
                ZUL_CurrentImage = current;
                return ZUL_LoadImage(Data("pattern7x5.png").c_str(), 0, 0);
            });
            EXPECT_EQ(result, 2) << current;
        }
        gui::OnWorker([] { ZUL_CurrentImage = 0; });
    });
}

// The first dropped file is drawn at (0, 0) of the window's image, clipped
// to its size; the image that was current before is current again.
TEST(FilesDrop, FirstFileLoadsIntoThatImageClipped)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(1, 32, 5, 3), 0);
        ASSERT_EQ(Create(0, 32, 4, 4), 0);
        Fill32(0, 0x00111111);
        Fill32(1, 0x00222222);
        gui::OnWorker([] { ZUL_SelectImage(0); });
        HWND target = ZUL_ImageSlots[1].hwnd;
        HDROP drop = gui::MakeDrop({gui::Widen(Data("pattern7x5.png")), gui::Widen(Data("quads16.jpg"))});
        SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(drop), 0);

        std::vector<unsigned int> px = Pixels32(1);
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(Low24(px[y * 5 + x]), Pattern(x, y)) << x << "," << y;
        for (unsigned int v : Pixels32(0))
            EXPECT_EQ(v, 0x00111111u);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 0);
        // The drop brings the window forward.
        EXPECT_TRUE(gui::BringsToForeground(target, [&] {
            SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(gui::MakeDrop({gui::Widen(Data("pattern7x5.png"))})), 0);
        }));
    });
}

// A smaller file covers only the top-left part; an unreadable one changes
// nothing and the current image is restored all the same.
TEST(FilesDrop, SmallerAndUnreadableFiles)
{
    gui::RunFramework(nullptr, nullptr, [] {
        ASSERT_EQ(Create(2, 32, 9, 6), 0);
        ASSERT_EQ(Create(0, 32, 4, 4), 0);
        Fill32(2, 0x00333333);
        HWND target = ZUL_ImageSlots[2].hwnd;
        SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(gui::MakeDrop({gui::Widen(Data("pattern7x5.bmp"))})), 0);
        std::vector<unsigned int> px = Pixels32(2);
        for (int y = 0; y < 6; y++) {
            for (int x = 0; x < 9; x++) {
                if (x < kPatternW && y < kPatternH)
                    EXPECT_EQ(Low24(px[y * 9 + x]), Pattern(x, y)) << x << "," << y;
                else
                    EXPECT_EQ(px[y * 9 + x], 0x00333333u) << x << "," << y;
            }
        }
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 0);

        std::vector<unsigned int> before = Pixels32(2);
        SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(gui::MakeDrop({gui::Widen(Data("truncated.jpg"))})), 0);
        EXPECT_EQ(Pixels32(2), before);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_CurrentImage; }), 0);
        EXPECT_TRUE(NoDialogOpen());
    });
}

}  // namespace
