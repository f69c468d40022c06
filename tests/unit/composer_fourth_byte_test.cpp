// A source word's fourth byte (0xFF where the codec drew an opaque picture,
// alpha where it drew a transparent one) is no part of the print: the
// composition gives 0x00RRGGBB in every mode, and the writers store the same
// bytes whatever the fourth byte of the words they are handed.
#include <gtest/gtest.h>

#include <vector>

#include "composer/console/print.h"
#include "composer/console/rowwriter.h"
#include "zulkan.h"

namespace {

// A strip of two 13 x 7 pictures whose low bytes all vary, with a fourth
// byte from `top` (column and row given).
template <typename Top>
std::vector<unsigned> Strip(Top top)
{
    std::vector<unsigned> strip(26 * 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 26; ++x) {
            unsigned r = (unsigned)(x * 29 + y * 7 + 3) & 255, g = (unsigned)(x * 5 + y * 43) & 255;
            unsigned b = (unsigned)(x * x + 11 * y + 30) & 255;
            strip[(size_t)y * 26 + x] = (unsigned)top(x, y) << 24 | r << 16 | g << 8 | b;
        }
    return strip;
}

std::vector<unsigned> Composed(const std::vector<unsigned> &strip, const ComposeSettings &s)
{
    std::vector<unsigned> out((size_t)s.width * s.height, 0xDEADBEEFu);
    EXPECT_EQ(ComposeStreamed(strip.data(), 26, 7, s, out.data()), 0);
    return out;
}

struct MemoryFile {
    std::vector<unsigned char> bytes;
};

int WriteToMemory(void *context, unsigned long long offset, const void *bytes, size_t size)
{
    MemoryFile *file = static_cast<MemoryFile *>(context);
    if (file->bytes.size() < offset + size) file->bytes.resize(offset + size);
    const unsigned char *from = static_cast<const unsigned char *>(bytes);
    std::copy(from, from + size, file->bytes.begin() + (ptrdiff_t)offset);
    return 0;
}

std::vector<unsigned char> Written(int format, const std::vector<unsigned> &words, int width, int height)
{
    RowFileSettings s = {};
    s.format = format;
    s.width = width;
    s.height = height;
    s.dpi = 96;
    s.threads = 1;
    MemoryFile file;
    int status = ROWS_DONE;
    RowFile *rows = StartRowFile(s, ByteSink{&file, WriteToMemory}, &status);
    EXPECT_EQ(status, ROWS_DONE);
    if (!rows) return file.bytes;
    EXPECT_EQ(WriteRowFileRows(rows, words.data(), height, (size_t)width), ROWS_DONE);
    EXPECT_EQ(FinishRowFile(rows), ROWS_DONE);
    FreeRowFile(rows);
    return file.bytes;
}

} // namespace

TEST(FourthByte, EveryModeComposesTheSamePixelsWhateverTheSourcesFourthByte)
{
    const std::vector<unsigned> plain = Strip([](int, int) { return 0; });
    const std::vector<unsigned> opaque = Strip([](int, int) { return 0xFF; });
    const std::vector<unsigned> alpha = Strip([](int x, int y) { return (x * 37 + y * 91 + 1) & 255; });
    for (int print = 0; print < 2; ++print)
        for (int aa = 0; aa < 2; ++aa)
            for (int width : {9, 31}) {
                SCOPED_TRACE(testing::Message() << "print " << print << " aa " << aa << " width " << width);
                const ComposeSettings s = {print ? 3.5 : 7.25, width, 12, 2, 2, aa, 0, 0, 0, print};
                const std::vector<unsigned> want = Composed(plain, s);
                for (unsigned w : want) ASSERT_EQ(w >> 24, 0u);
                EXPECT_EQ(Composed(opaque, s), want);
                EXPECT_EQ(Composed(alpha, s), want);
            }
}

TEST(FourthByte, TheWritersStoreTheSameBytesWhateverTheWordsFourthByte)
{
    // 7 pixels a row: whole groups of four and a tail.
    const int width = 7, height = 3;
    std::vector<unsigned> plain, opaque, alpha;
    for (int i = 0; i < width * height; ++i) {
        const unsigned w = (unsigned)(i * 0x0A1B2Du + 0x0A141Eu) & 0xFFFFFFu;
        plain.push_back(w);
        opaque.push_back(w | 0xFF000000u);
        alpha.push_back(w | (unsigned)(i * 53 & 255) << 24);
    }
    for (int format : {ZUL_FORMAT_BMP, ZUL_FORMAT_TIFF, ZUL_FORMAT_PNG}) {
        SCOPED_TRACE(format);
        const std::vector<unsigned char> want = Written(format, plain, width, height);
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(Written(format, opaque, width, height), want);
        EXPECT_EQ(Written(format, alpha, width, height), want);
    }
    // The BMP's first row (the file's last) holds B, G, R of each pixel.
    const std::vector<unsigned char> bmp = Written(ZUL_FORMAT_BMP, opaque, width, height);
    const size_t stride = (width * 3 + 3) & ~3;
    for (int x = 0; x < width; ++x) {
        const unsigned char *p = bmp.data() + 54 + stride * (height - 1) + 3 * x;
        EXPECT_EQ((unsigned)(p[0] | p[1] << 8 | p[2] << 16), plain[(size_t)x]) << "pixel " << x;
    }
}
