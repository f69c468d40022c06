// The header check that runs before the codec: declared sizes, refusals of
// malformed headers and images too large to hold, and the mended GIF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/fileheader.h"

namespace {

typedef std::vector<unsigned char> Bytes;

void Le(Bytes &b, size_t at, unsigned long v, int n)
{
    for (int i = 0; i < n; i++) b[at + i] = (unsigned char)(v >> (8 * i));
}

void Be(Bytes &b, size_t at, unsigned long v, int n)
{
    for (int i = 0; i < n; i++) b[at + i] = (unsigned char)(v >> (8 * (n - 1 - i)));
}

// A 24-bit 2 x 2 BMP: 54 header bytes and two rows of 8 bytes.
Bytes Bmp()
{
    Bytes b(54 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    Le(b, 2, (unsigned long)b.size(), 4);
    Le(b, 10, 54, 4);
    Le(b, 14, 40, 4);
    Le(b, 18, 2, 4);
    Le(b, 22, 2, 4);
    Le(b, 26, 1, 2);
    Le(b, 28, 24, 2);
    return b;
}

Bytes Png(unsigned long width, unsigned long height)
{
    Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    b.resize(16 + 13 + 4, 0);
    Be(b, 16, width, 4);
    Be(b, 20, height, 4);
    return b;
}

// A JPEG start: an application segment, then a frame of width x height.
Bytes Jpeg(unsigned width, unsigned height)
{
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xFF, 0xC2, 0, 11, 8, 0, 0, 0, 0, 1, 1, 0x11, 0};
    Be(b, 14, height, 2);
    Be(b, 16, width, 2);
    return b;
}

Bytes Tiff(unsigned long width, unsigned long height)
{
    Bytes b = {'I', 'I', '*', 0, 8, 0, 0, 0, 2, 0};
    b.resize(10 + 24 + 4, 0);
    Le(b, 10, 256, 2);
    Le(b, 12, 3, 2);   // SHORT
    Le(b, 14, 1, 4);
    Le(b, 18, width, 2);
    Le(b, 22, 257, 2);
    Le(b, 24, 4, 2);   // LONG
    Le(b, 26, 1, 4);
    Le(b, 30, height, 4);
    return b;
}

const unsigned char kGifNoTable[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00,
                                     0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

struct HeaderCase {
    const char *what;
    Bytes bytes;
    ImageFileKind kind;
    bool accepted;
    long long width, height;
};

Bytes Changed(Bytes b, void (*change)(Bytes &))
{
    change(b);
    return b;
}

} // namespace

TEST(FileHeader, DeclaredSizesAndRefusals)
{
    const HeaderCase cases[] = {
        {"plain BMP", Bmp(), IMAGE_FILE_BMP, true, 2, 2},
        {"top-down BMP", Changed(Bmp(), [](Bytes &b) { Le(b, 22, (unsigned long)-2, 4); }), IMAGE_FILE_BMP, true, 2, 2},
        {"BMP width 0", Changed(Bmp(), [](Bytes &b) { Le(b, 18, 0, 4); }), IMAGE_FILE_BMP, false, 0, 2},
        {"BMP negative width", Changed(Bmp(), [](Bytes &b) { Le(b, 18, (unsigned long)-2, 4); }), IMAGE_FILE_BMP, false, -2, 2},
        {"BMP bit count 7", Changed(Bmp(), [](Bytes &b) { Le(b, 28, 7, 2); }), IMAGE_FILE_BMP, false, 2, 2},
        {"BMP compression 9", Changed(Bmp(), [](Bytes &b) { Le(b, 30, 9, 4); }), IMAGE_FILE_BMP, false, 2, 2},
        {"BMP offset past the end", Changed(Bmp(), [](Bytes &b) { Le(b, 10, 500, 4); }), IMAGE_FILE_BMP, false, 2, 2},
        {"BMP pixels cut short", Changed(Bmp(), [](Bytes &b) { b.pop_back(); }), IMAGE_FILE_BMP, false, 2, 2},
        {"BMP of 2^31-1 squared", Changed(Bmp(), [](Bytes &b) { Le(b, 18, 0x7FFFFFFF, 4); Le(b, 22, 0x7FFFFFFF, 4); }),
         IMAGE_FILE_BMP, false, 0x7FFFFFFF, 0x7FFFFFFF},
        {"BMP header cut", Bytes{'B', 'M', 0, 0}, IMAGE_FILE_BMP, false, 0, 0},
        {"PNG", Png(640, 480), IMAGE_FILE_PNG, true, 640, 480},
        {"PNG of 12000 x 12000", Png(12000, 12000), IMAGE_FILE_PNG, false, 12000, 12000},
        {"PNG of 8192 x 8192 (the limit)", Png(8192, 8192), IMAGE_FILE_PNG, true, 8192, 8192},
        {"PNG of 8192 x 8193", Png(8192, 8193), IMAGE_FILE_PNG, false, 8192, 8193},
        {"PNG of width 0", Png(0, 10), IMAGE_FILE_PNG, false, 0, 10},
        {"PNG of width 2^32-1", Png(0xFFFFFFFF, 1), IMAGE_FILE_PNG, false, 0xFFFFFFFFll, 1},
        {"PNG without its header chunk", Bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0}, IMAGE_FILE_PNG, false, 0, 0},
        {"JPEG", Jpeg(300, 200), IMAGE_FILE_JPEG, true, 300, 200},
        {"JPEG cut before its frame", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 40}, IMAGE_FILE_JPEG, false, 0, 0},
        {"JPEG scan before any frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, IMAGE_FILE_JPEG, false, 0, 0},
        {"TIFF", Tiff(17, 9), IMAGE_FILE_TIFF, true, 17, 9},
        {"TIFF of 65535 x 65535", Tiff(65535, 65535), IMAGE_FILE_TIFF, false, 65535, 65535},
        {"TIFF directory past the end", Changed(Tiff(1, 1), [](Bytes &b) { Le(b, 4, 5000, 4); }), IMAGE_FILE_TIFF, false, 0, 0},
        {"GIF", Bytes(kGifNoTable, kGifNoTable + sizeof kGifNoTable), IMAGE_FILE_GIF, true, 1, 1},
        {"GIF of 65535 x 65535", Changed(Bytes(kGifNoTable, kGifNoTable + sizeof kGifNoTable),
                                          [](Bytes &b) { Le(b, 6, 65535, 2); Le(b, 8, 65535, 2); }),
         IMAGE_FILE_GIF, false, 65535, 65535},
        {"icon: the codec's own", Bytes{0, 0, 1, 0, 1, 0}, IMAGE_FILE_OTHER, true, 0, 0},
    };
    for (const HeaderCase &c : cases) {
        ImageFileCheck check = CheckImageFile(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(check.kind, c.kind) << c.what;
        EXPECT_EQ(check.accepted, c.accepted) << c.what;
        if (c.width != 0 || c.height != 0) {
            EXPECT_EQ(check.width, c.width) << c.what;
            EXPECT_EQ(check.height, c.height) << c.what;
        }
    }
    EXPECT_FALSE(CheckImageFile(nullptr, 10).accepted);
    EXPECT_FALSE(CheckImageFile(kGifNoTable, 0).accepted);
}

TEST(FileHeader, AGifWithoutColourTablesGetsADefaultGlobalTable)
{
    Bytes gif(kGifNoTable, kGifNoTable + sizeof kGifNoTable);
    ASSERT_TRUE(MendImageFile(gif));
    ASSERT_EQ(gif.size(), sizeof kGifNoTable + 768);
    EXPECT_EQ(gif[10], 0x87);
    EXPECT_EQ(gif[13], 0);
    EXPECT_EQ(gif[13 + 3 * 200], 200);
    EXPECT_EQ(gif[13 + 768], 0x2c);   // the frame follows the table
    EXPECT_TRUE(Bytes(gif.begin() + 13 + 768, gif.end()) == Bytes(kGifNoTable + 13, kGifNoTable + sizeof kGifNoTable));
    EXPECT_FALSE(MendImageFile(gif)) << "a global table now covers the frame";

    // A frame with a local table of its own needs nothing.
    Bytes local(kGifNoTable, kGifNoTable + sizeof kGifNoTable);
    local[22] = 0x80;   // local table of 2 entries
    local.insert(local.begin() + 23, 6, 0x40);
    EXPECT_FALSE(MendImageFile(local));
    // After an extension, a frame without one is found all the same.
    Bytes extended(kGifNoTable, kGifNoTable + sizeof kGifNoTable);
    const unsigned char control[] = {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
    extended.insert(extended.begin() + 13, control, control + sizeof control);
    EXPECT_TRUE(MendImageFile(extended));
    Bytes png = Png(1, 1);
    EXPECT_FALSE(MendImageFile(png));
}
