// Drawing an image band by band (how the console composer reads its sources)
// gives every word that drawing the whole image at once gives: for every kind
// of file and pixel format the codec reads (truecolour, indexed of 1, 4 and 8
// bits, 16-bit, JPEG, GIF, TIFF, PNG with partial transparency), for bands
// that end anywhere, at any place in the target and over any background.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "files_support.h"

using namespace filestest;

namespace {

const int kW = 37, kH = 23;   // odd sizes: padded rows, bands that do not divide them

void Put(std::vector<unsigned char> &b, unsigned long v, int n, bool bigEndian = false)
{
    for (int i = 0; i < n; i++)
        b.push_back(static_cast<unsigned char>(v >> (8 * (bigEndian ? n - 1 - i : i))));
}

bool WriteFileBytes(const std::string &path, const std::vector<unsigned char> &bytes)
{
    FILE *f = std::fopen(path.c_str(), "wb");
    if (f == nullptr)
        return false;
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

// An 8-bit RGBA PNG in which colour and alpha change from pixel to pixel,
// every alpha from 0 to 255 among them.
bool WriteAlphaPng(const std::string &path)
{
    std::vector<unsigned char> raw;
    for (int y = 0; y < kH; y++) {
        raw.push_back(0);   // no filter
        for (int x = 0; x < kW; x++) {
            unsigned char pixel[4] = {static_cast<unsigned char>(x * 7), static_cast<unsigned char>(y * 11),
                                      static_cast<unsigned char>(255 - x * 3 - y * 5),
                                      static_cast<unsigned char>((x * 29 + y * 37) & 255)};
            raw.insert(raw.end(), pixel, pixel + 4);
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size())) != Z_OK)
        return false;
    packed.resize(packedSize);
    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    auto chunk = [&](const char *type, const std::vector<unsigned char> &data) {
        Put(file, static_cast<unsigned long>(data.size()), 4, true);
        size_t start = file.size();
        file.insert(file.end(), type, type + 4);
        file.insert(file.end(), data.begin(), data.end());
        Put(file, crc32(0, file.data() + start, static_cast<uInt>(file.size() - start)), 4, true);
    };
    std::vector<unsigned char> header;
    Put(header, kW, 4, true);
    Put(header, kH, 4, true);
    header.insert(header.end(), {8, 6, 0, 0, 0});   // 8 bits, RGBA
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return WriteFileBytes(path, file);
}

// A bottom-up BMP of `bits` per pixel (1, 4 and 8 with a table of distinct
// colours, 16 as 5-5-5, 32) whose pixels all differ as far as the depth lets.
bool WriteBmp(const std::string &path, int bits)
{
    const int colours = bits <= 8 ? 1 << bits : 0;
    const unsigned long stride = ((static_cast<unsigned long>(kW) * bits + 31) / 32) * 4;
    const unsigned long dataAt = 14 + 40 + 4ul * colours;
    std::vector<unsigned char> file = {'B', 'M'};
    Put(file, dataAt + stride * kH, 4);
    Put(file, 0, 4);
    Put(file, dataAt, 4);
    const unsigned long info[] = {40, kW, kH};
    for (unsigned long v : info)
        Put(file, v, 4);
    Put(file, 1, 2);
    Put(file, static_cast<unsigned long>(bits), 2);
    for (int i = 0; i < 6; i++)
        Put(file, i == 4 ? static_cast<unsigned long>(colours) : 0, 4);
    for (int i = 0; i < colours; i++)
        Put(file, static_cast<unsigned long>((i * 0x35 + 0x10) & 255) | ((i * 0x67) & 255) << 8 |
                      static_cast<unsigned long>((255 - i * 0x1D) & 255) << 16,
            4);
    for (int row = kH - 1; row >= 0; row--) {
        std::vector<unsigned char> line(stride, 0);
        for (int x = 0; x < kW; x++) {
            const unsigned v = static_cast<unsigned>(x * 31 + row * 57 + x * row);
            if (bits < 8)
                line[x * bits / 8] |= static_cast<unsigned char>((v & (colours - 1)) << (8 - bits - x * bits % 8));
            else
                for (int k = 0; k < bits / 8; k++)
                    line[x * bits / 8 + k] = static_cast<unsigned char>(v * (k + 3) >> k);
        }
        file.insert(file.end(), line.begin(), line.end());
    }
    return WriteFileBytes(path, file);
}

// A 32-bit top-down section of width x height, word i set to background(i).
struct Target {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ old = nullptr;
    unsigned *words = nullptr;
    int width = 0, height = 0;
};

unsigned Background(int kind, int i)
{
    return kind == 0 ? 0u : static_cast<unsigned>(i) * 2654435761u;
}

bool MakeTarget(int width, int height, int background, Target *t)
{
    BITMAPINFO info = {};
    SetTopDownHeader(&info.bmiHeader, width, height, 32);
    void *bits = nullptr;
    t->dc = CreateCompatibleDC(nullptr);
    t->bitmap = CreateDIBSection(t->dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (t->bitmap == nullptr || bits == nullptr)
        return false;
    t->old = SelectObject(t->dc, t->bitmap);
    t->words = static_cast<unsigned *>(bits);
    t->width = width;
    t->height = height;
    for (int i = 0; i < width * height; i++)
        t->words[i] = Background(background, i);
    return true;
}

void ReleaseTarget(Target *t)
{
    if (t->old != nullptr)
        SelectObject(t->dc, t->old);
    if (t->bitmap != nullptr)
        DeleteObject(t->bitmap);
    if (t->dc != nullptr)
        DeleteDC(t->dc);
    *t = Target();
}

// Every word of a target twice the image's size plus a margin after the
// image is drawn at (x, y), whole (bandRows 0) or band by band; empty when
// the draw failed.
std::vector<unsigned> Drawn(CodecImage image, int width, int height, int x, int y, int background, int bandRows)
{
    Target t;
    std::vector<unsigned> out;
    if (MakeTarget(2 * width + 3, height + 2, background, &t)) {
        int failed = bandRows == 0 ? CodecDrawImage(image, t.dc, x, y, width, height)
                                   : CodecDrawImageInBands(image, t.dc, x, y, bandRows);
        GdiFlush();
        if (!failed)
            out.assign(t.words, t.words + static_cast<size_t>(t.width) * t.height);
    }
    ReleaseTarget(&t);
    return out;
}

// The first word where two draws differ, as a message; empty when equal.
std::string FirstDifference(const std::vector<unsigned> &whole, const std::vector<unsigned> &banded, int targetWidth)
{
    if (whole.size() != banded.size())
        return "sizes " + std::to_string(whole.size()) + " and " + std::to_string(banded.size());
    for (size_t i = 0; i < whole.size(); i++) {
        if (whole[i] != banded[i]) {
            char text[120];
            std::snprintf(text, sizeof text, "at (%d, %d): whole %08X, banded %08X", static_cast<int>(i % targetWidth),
                          static_cast<int>(i / targetWidth), whole[i], banded[i]);
            return text;
        }
    }
    return "";
}

}  // namespace

TEST(CodecBands, BandedDrawEqualsTheWholeDrawForEveryKindOfFile)
{
    gui::RunFramework(nullptr, nullptr, [] {
        const std::string folder = FreshFolder("codec_bands");
        std::vector<std::string> files;
        for (const char *name : {"pattern7x5.png", "pattern7x5.bmp", "pattern7x5.tif", "pattern7x5.gif", "quads16.jpg",
                                 "indexed7x5.png", "chessboard_RGB.png", "foo3x5x4indexed.png", "green_palette.png",
                                 "multipage.tif", "no_time_for_that_tiny.gif", "palette_color.png"})
            files.push_back(Data(name));
        const std::string alphaPng = folder + "\\alpha.png";
        ASSERT_TRUE(WriteAlphaPng(alphaPng));
        files.push_back(alphaPng);
        for (int bits : {1, 4, 8, 16, 24, 32}) {
            files.push_back(folder + "\\bits" + std::to_string(bits) + ".bmp");
            ASSERT_TRUE(WriteBmp(files.back(), bits));
        }

        for (const std::string &file : files) {
            std::wstring wide = gui::Widen(file);
            CodecImage image = CodecLoadFile(wide.c_str());
            int width = 0, height = 0;
            CodecGetSize(image, &width, &height);
            ASSERT_TRUE(image != nullptr && width > 0 && height > 0) << file;
            const int places[2][2] = {{0, 0}, {width + 1, 1}};
            for (int background : {0, 1}) {
                for (const auto &place : places) {
                    std::vector<unsigned> whole = Drawn(image, width, height, place[0], place[1], background, 0);
                    ASSERT_FALSE(whole.empty()) << file;
                    for (int rows : {1, 2, 3, 7, height - 1, height, height + 4}) {
                        if (rows < 1)
                            continue;
                        std::vector<unsigned> banded =
                            Drawn(image, width, height, place[0], place[1], background, rows);
                        EXPECT_EQ(FirstDifference(whole, banded, 2 * width + 3), "")
                            << file << ", bands of " << rows << " rows at (" << place[0] << ", " << place[1]
                            << "), background " << background;
                    }
                }
            }
            if (file == alphaPng) {
                // The fixture's transparency reaches the target: over another
                // background the same draw gives other words.
                EXPECT_NE(Drawn(image, width, height, 0, 0, 0, 0), Drawn(image, width, height, 0, 0, 1, 0));
            }
            CodecRelease(image);
        }
    });
}

TEST(CodecBands, RefusesWhatItCannotDraw)
{
    gui::RunFramework(nullptr, nullptr, [] {
        CodecImage image = CodecLoadFile(gui::Widen(Data("pattern7x5.png")).c_str());
        ASSERT_NE(image, nullptr);
        Target t;
        ASSERT_TRUE(MakeTarget(8, 8, 1, &t));
        EXPECT_EQ(CodecDrawImageInBands(nullptr, t.dc, 0, 0, 4), 1);
        EXPECT_EQ(CodecDrawImageInBands(image, t.dc, 0, 0, 0), 1);
        // An image that is none: the fault inside the codec is caught.
        const int faults = CodecFaultsCaught;
        EXPECT_EQ(CodecDrawImageInBands(reinterpret_cast<CodecImage>(16), t.dc, 0, 0, 4), 1);
        EXPECT_GT(CodecFaultsCaught, faults);
        EXPECT_EQ(CodecDrawImageInBands(image, t.dc, 0, 0, 4), 0) << "the codec works afterwards";
        ReleaseTarget(&t);
        CodecRelease(image);
    });
}
