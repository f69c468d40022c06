// Saving the current image in the five formats through the real codec.  The
// files written by FilesSave.WritesEveryFormatForTheDecoder are read back
// afterwards by an independent decoder (files_decode_check.py, ImageMagick).
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include "files_support.h"
#include "harness.h"

using namespace filestest;

namespace {

// The 8-bit test image: width 5 (rows padded to 8), colour table entry i =
// a colour that differs in every channel, index 0 not black so that "index
// 0" and "black" tell apart.
int Colour8(int i)
{
    return i == 0 ? 0x406080 : static_cast<int>((static_cast<unsigned>(i) * 0x3B1F07u + 0x0A1420u) & 0xFFFFFFu);
}
int Index8(int x, int y)
{
    return 1 + x + 5 * y + (x == 4 ? 100 : 0);
}

// Four flat 8 x 8 blocks for JPEG, one block of the encoder each.  They
// differ only in brightness, so the colour planes (which the encoder may
// keep at half resolution) are flat and the file reads back close to them;
// red and blue are far apart, so a swap still shows.
const int kQuadColours[4] = {0xC86432, 0xD77341, 0xE68250, 0xF59160};
int Quads(int x, int y)
{
    return kQuadColours[(y / 8) * 2 + x / 8];
}

// More than 256 colours: GIF can only hold them approximately.
int Many(int x, int y)
{
    return (x * 12) << 16 | (y * 12) << 8 | ((x + y) * 6);
}

struct Export {
    std::string folder;
    std::string manifest;

    // Records a saved file and the RGB an independent decoder must read.
    void Expect(const std::string &file, int width, int height, int tolerance, const std::function<int(int, int)> &rgb)
    {
        std::string raw;
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++) {
                int c = rgb(x, y);
                raw += static_cast<char>(c >> 16 & 255);
                raw += static_cast<char>(c >> 8 & 255);
                raw += static_cast<char>(c & 255);
            }
        std::string rawName = file + ".expected.rgb";
        FILE *f = fopen((folder + "\\" + rawName).c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fwrite(raw.data(), 1, raw.size(), f);
        fclose(f);
        manifest += file + " " + std::to_string(width) + " " + std::to_string(height) + " " +
                    std::to_string(tolerance) + " " + rawName + "\n";
    }
    void WriteManifest()
    {
        FILE *f = fopen((folder + "\\manifest.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        fputs(manifest.c_str(), f);
        fclose(f);
    }
};

void FillPattern32(int index, int width, int height, const std::function<int(int, int)> &rgb)
{
    gui::OnWorker([&] {
        for (int y = 0; y < height; y++)
            for (int x = 0; x < width; x++)
                // A top byte as a drawn file leaves it: it must not reach the file.
                ZUL_Pixels32[index][y * width + x] = static_cast<unsigned>(rgb(x, y)) | (x % 2 ? 0xFF000000u : 0u);
    });
}

void MakeIndexedImage(int index)
{
    ASSERT_EQ(Create(index, 8, 5, 3), 0);
    gui::OnWorker([&] {
        int table[256];
        for (int i = 0; i < 256; i++)
            table[i] = Colour8(i);
        ZUL_SetPalette(table, 256);
        memset(ZUL_Pixels8[index], 0xEE, 8 * 3);   // the row padding must not show
        for (int y = 0; y < 3; y++)
            for (int x = 0; x < 5; x++)
                ZUL_Pixels8[index][y * 8 + x] = static_cast<unsigned char>(Index8(x, y));
    });
}

const char *kExtensions[5] = {".bmp", ".jpg", ".gif", ".png", ".tif"};

// Writes every format from a 32-bit and from an 8-bit image, plus rectangles
// larger than the image, and checks here what the file headers show: a
// 24-bit file from the 32-bit image, an 8-bit file with the image's colour
// table and unsheared rows from the 8-bit image.
TEST(FilesSave, WritesEveryFormatForTheDecoder)
{
    gui::RunFramework(nullptr, nullptr, [] {
        Export out;
        out.folder = FreshFolder("files_export");

        // 32-bit: the pattern in the lossless formats, the blocks in JPEG.
        ASSERT_EQ(Create(0, 32, kPatternW, kPatternH), 0);
        FillPattern32(0, kPatternW, kPatternH, Pattern);
        for (int format : {0, 2, 3, 4}) {
            std::string name = std::string("p32") + kExtensions[format];
            ASSERT_EQ(Save(kPatternW, kPatternH, format, out.folder + "\\p32"), 0) << name;
            out.Expect(name, kPatternW, kPatternH, 0, Pattern);
        }
        // Larger than the image: the extra area is black.
        ASSERT_EQ(Save(9, 6, ZUL_FORMAT_PNG, out.folder + "\\p32big"), 0);
        out.Expect("p32big.png", 9, 6, 0, [](int x, int y) { return x < kPatternW && y < kPatternH ? Pattern(x, y) : 0; });

        ASSERT_EQ(Create(1, 32, 16, 16), 0);
        FillPattern32(1, 16, 16, Quads);
        ASSERT_EQ(Save(16, 16, ZUL_FORMAT_JPEG, out.folder + "\\q32"), 0);
        out.Expect("q32.jpg", 16, 16, 6, Quads);

        ASSERT_EQ(Create(2, 32, 20, 20), 0);
        FillPattern32(2, 20, 20, Many);
        ASSERT_EQ(Save(20, 20, ZUL_FORMAT_GIF, out.folder + "\\many32"), 0);
        out.Expect("many32.gif", 20, 20, 26, Many);

        // 8-bit, width 5.
        MakeIndexedImage(3);
        auto colourAt = [](int x, int y) { return Colour8(Index8(x, y)); };
        for (int format : {0, 2, 3, 4}) {
            std::string name = std::string("p8") + kExtensions[format];
            ASSERT_EQ(Save(5, 3, format, out.folder + "\\p8"), 0) << name;
            // The TIFF encoder stores table entries as v * 256 of 65535, which
            // reads back up to one level low.
            out.Expect(name, 5, 3, format == ZUL_FORMAT_TIFF ? 1 : 0, colourAt);
        }
        ASSERT_EQ(Save(7, 4, ZUL_FORMAT_BMP, out.folder + "\\p8big"), 0);
        out.Expect("p8big.bmp", 7, 4, 0, [&](int x, int y) { return x < 5 && y < 3 ? colourAt(x, y) : Colour8(0); });

        ASSERT_EQ(Create(4, 8, 16, 16), 0);
        gui::OnWorker([] {
            ZUL_SetPalette(kQuadColours, 4);
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++)
                    ZUL_Pixels8[4][y * 16 + x] = static_cast<unsigned char>((y / 8) * 2 + x / 8);
        });
        ASSERT_EQ(Save(16, 16, ZUL_FORMAT_JPEG, out.folder + "\\q8"), 0);
        out.Expect("q8.jpg", 16, 16, 6, Quads);
        // The pixel save of the console composer, at 300 dpi: GIF indexed as
        // the framework's own save does.
        std::vector<unsigned> pattern;
        for (int y = 0; y < kPatternH; y++)
            for (int x = 0; x < kPatternW; x++)
                pattern.push_back(static_cast<unsigned>(Pattern(x, y)));
        for (int format : {0, 2, 3, 4}) {
            std::string name = std::string("px") + kExtensions[format];
            std::wstring wide = gui::Widen(out.folder + "\\" + name);
            ASSERT_EQ(gui::OnWorkerResult([&] {
                          return SavePixelsToFile(wide.c_str(), format, pattern.data(), kPatternW, kPatternH, 300, 100);
                      }),
                      0)
                << name;
            out.Expect(name, kPatternW, kPatternH, 0, Pattern);
        }
        out.WriteManifest();
        std::vector<unsigned char> header = gui::ReadFileBytes(out.folder + "\\px.bmp");
        ASSERT_GE(header.size(), 54u);
        EXPECT_EQ(header[38] | header[39] << 8, 11811) << "pixels per metre at 300 dpi";

        // What the headers show.
        std::vector<unsigned char> bmp = gui::ReadFileBytes(out.folder + "\\p32.bmp");
        ASSERT_GE(bmp.size(), 54u);
        EXPECT_EQ(bmp[28], 24) << "bits per pixel of the file saved from a 32-bit image";
        std::vector<unsigned char> png = gui::ReadFileBytes(out.folder + "\\p32.png");
        ASSERT_GE(png.size(), 33u);
        EXPECT_EQ(png[25], 2) << "PNG colour type: RGB without alpha";

        bmp = gui::ReadFileBytes(out.folder + "\\p8.bmp");
        ASSERT_GE(bmp.size(), 54u + 1024u + 24u);
        EXPECT_EQ(bmp[28], 8);
        int width = bmp[18] | bmp[19] << 8, height = static_cast<int>(bmp[22] | bmp[23] << 8 | bmp[24] << 16 | bmp[25] << 24);
        EXPECT_EQ(width, 5);
        EXPECT_EQ(abs(height), 3);
        for (int i = 0; i < 256; i++) {
            const unsigned char *q = &bmp[54 + 4 * i];
            ASSERT_EQ(q[2] << 16 | q[1] << 8 | q[0], Colour8(i)) << "table entry " << i;
        }
        unsigned offset = bmp[10] | bmp[11] << 8 | bmp[12] << 16 | bmp[13] << 24;
        for (int y = 0; y < 3; y++) {
            int fileRow = height > 0 ? 2 - y : y;
            for (int x = 0; x < 5; x++)
                EXPECT_EQ(bmp[offset + fileRow * 8 + x], Index8(x, y)) << "index at " << x << "," << y;
        }
        png = gui::ReadFileBytes(out.folder + "\\p8.png");
        ASSERT_GE(png.size(), 33u);
        EXPECT_EQ(png[25], 3) << "PNG colour type: indexed";
        EXPECT_TRUE(NoDialogOpen());
    });
}

// The extension rule on real files: each file gets the expected name, and
// its first bytes are those of its format.
TEST(FilesSave, ExtensionRuleNamesTheFile)
{
    struct Case {
        const char *path;
        int format;
        const char *file;
    } cases[] = {
        {"a.JPG", ZUL_FORMAT_JPEG, "a.JPG"},       {"b", ZUL_FORMAT_JPEG, "b.jpg"},
        {"c.jpeg", ZUL_FORMAT_JPEG, "c.jpeg.jpg"}, {"d.tiff", ZUL_FORMAT_TIFF, "d.tiff.tif"},
        {"e.PNG", ZUL_FORMAT_PNG, "e.PNG"},        {"f.png", ZUL_FORMAT_BMP, "f.png.bmp"},
        {"g.Gif", ZUL_FORMAT_GIF, "g.Gif"},        {"h.tif", ZUL_FORMAT_TIFF, "h.tif"},
    };
    const std::vector<unsigned char> magic[5] = {
        {'B', 'M'}, {0xFF, 0xD8}, {'G', 'I', 'F', '8'}, {0x89, 'P', 'N', 'G'}, {'I', 'I', 42, 0}};
    gui::RunFramework(nullptr, nullptr, [&] {
        std::string folder = FreshFolder("files_ext");
        ASSERT_EQ(Create(0, 32, kPatternW, kPatternH), 0);
        for (const Case &c : cases) {
            ASSERT_EQ(Save(kPatternW, kPatternH, c.format, folder + "\\" + c.path), 0) << c.path;
            std::vector<unsigned char> bytes = gui::ReadFileBytes(folder + "\\" + c.file);
            ASSERT_GE(bytes.size(), 4u) << c.file << " was not written";
            const std::vector<unsigned char> &m = magic[c.format];
            std::vector<unsigned char> head(bytes.begin(), bytes.begin() + m.size());
            if (c.format == ZUL_FORMAT_TIFF && head[0] == 'M')
                head = {'I', 'I', 42, 0};   // either byte order is a TIFF
            EXPECT_EQ(head, m) << c.file;
        }
        EXPECT_FALSE(gui::FileExists(folder + "\\a.JPG.jpg"));
        EXPECT_FALSE(gui::FileExists(folder + "\\e.PNG.png"));
    });
}

// Failures give their results, write no file and show no message.
TEST(FilesSave, FailuresGiveTheirResultsAndWriteNothing)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string folder = FreshFolder("files_fail");
        ASSERT_EQ(Create(0, 32, kPatternW, kPatternH), 0);
        std::string longPath = folder + "\\" + std::string(300, 'x');
        std::string almost = folder + "\\" + std::string(255 - folder.size() - 1, 'y');   // 255 bytes
        struct Case {
            int width, height, format;
            std::string path;
            int expected;
        } cases[] = {
            {0, 5, ZUL_FORMAT_PNG, folder + "\\zero", 2},
            {7, 0, ZUL_FORMAT_PNG, folder + "\\zero", 2},
            {-3, 5, ZUL_FORMAT_PNG, folder + "\\neg", 2},
            {7, 5, 5, folder + "\\fmt", 1},
            {7, 5, -1, folder + "\\fmt", 1},
            {7, 5, ZUL_FORMAT_PNG, folder + "\\no_such_folder\\x", 1},
            {7, 5, ZUL_FORMAT_PNG, longPath, 1},
            // Fits as given, but not with the extension: refused, not cut.
            {7, 5, ZUL_FORMAT_PNG, almost + "abc", 1},
            {7, 5, ZUL_FORMAT_PNG, "", 1},
            {100000, 100000, ZUL_FORMAT_PNG, folder + "\\huge", 1},
        };
        for (const Case &c : cases)
            EXPECT_EQ(Save(c.width, c.height, c.format, c.path), c.expected) << c.path << " " << c.width;
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_SaveImage(7, 5, ZUL_FORMAT_PNG, nullptr); }), 1);

        for (int current : {9, 256, -1}) {
            int result = gui::OnWorkerResult([&] {
                ZUL_CurrentImage = current;
                return ZUL_SaveImage(7, 5, ZUL_FORMAT_PNG, (folder + "\\none").c_str());
            });
            EXPECT_EQ(result, 3) << current;
            // No live image comes before a zero size.
            result = gui::OnWorkerResult([&] { return ZUL_SaveImage(0, 0, ZUL_FORMAT_PNG, (folder + "\\none").c_str()); });
            EXPECT_EQ(result, 3) << current;
        }
        gui::OnWorker([] { ZUL_CurrentImage = 0; });

        WIN32_FIND_DATAA found;
        HANDLE h = FindFirstFileA((folder + "\\*.*").c_str(), &found);
        int files = 0;
        if (h != INVALID_HANDLE_VALUE) {
            do {
                if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                    files++;
            } while (FindNextFileA(h, &found));
            FindClose(h);
        }
        EXPECT_EQ(files, 0) << "a failed save left a file";
        EXPECT_TRUE(NoDialogOpen());
        // The longest path that fits with its extension still saves.
        std::string fits = folder + "\\" + std::string(259 - folder.size() - 1 - 4, 'z');   // 255 + ".png"
        EXPECT_EQ(Save(7, 5, ZUL_FORMAT_PNG, fits), 0);
        EXPECT_TRUE(gui::FileExists(fits + ".png"));
    });
}

// The JPEG encoder gets ZUL_JpegQuality (100 at start) as its quality; the
// other formats get no parameters.
TEST(FilesSave, JpegQualityGoesToTheEncoder)
{
    gui::RunFramework(nullptr, nullptr, [] {
        std::string folder = FreshFolder("files_quality");
        ASSERT_EQ(Create(0, 32, 16, 16), 0);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_JpegQuality; }), 100);
        ASSERT_EQ(Save(16, 16, ZUL_FORMAT_JPEG, folder + "\\a"), 0);
        EXPECT_EQ(CodecLastSaveQuality, 100);
        gui::OnWorker([] { ZUL_JpegQuality = 30; });
        ASSERT_EQ(Save(16, 16, ZUL_FORMAT_JPEG, folder + "\\b"), 0);
        EXPECT_EQ(CodecLastSaveQuality, 30);
        ASSERT_EQ(Save(16, 16, ZUL_FORMAT_PNG, folder + "\\c"), 0);
        EXPECT_EQ(CodecLastSaveQuality, -1);
        EXPECT_EQ(gui::OnWorkerResult([] { return ZUL_JpegQuality; }), 30);
    });
}

}  // namespace
