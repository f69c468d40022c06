// The header check that runs before the codec: declared sizes, refusals of
// malformed headers and images too large to hold, and the mended GIF.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/fileheader.h"

namespace {

// Builds tiny BMP, PNG, JPEG, TIFF and GIF files in memory and checks what the header check says
// of them: kind, verdict, declared size. The builders return a valid byte vector, and the tests
// then patch fields at fixed offsets or cut bytes off, so the builders' layouts and the offsets in
// the tests must change together. Table-driven tests pass the bytes to CheckImageFile, or to
// CheckImageSource through a reader that counts bytes and can fail. MendImageFile is tested apart,
// since it rewrites the vector it is given.
typedef std::vector<unsigned char> Bytes;

// Stores the low n bytes of v, least significant first, over bytes that must already exist,
// because the vector is not grown. Higher bytes of v are dropped, so (unsigned long)-2 with n = 4
// gives FE FF FF FF whether unsigned long has 32 or 64 bits.
void Le(Bytes &b, size_t at, unsigned long v, int n)
{
    for (int i = 0; i < n; i++) b[at + i] = (unsigned char)(v >> (8 * i));
}

// The big-endian counterpart, for PNG and JPEG fields: the first byte gets the highest shift. 640
// with n = 4 is stored as 00 00 02 80.
void Be(Bytes &b, size_t at, unsigned long v, int n)
{
    for (int i = 0; i < n; i++) b[at + i] = (unsigned char)(v >> (8 * (n - 1 - i)));
}

// A 24-bit 2 x 2 BMP: 54 header bytes and two rows of 8 bytes.
Bytes Bmp()
{
    // Two 24-bit pixels take 6 bytes, padded to a row of 8, hence 16 bytes of pixels and 70 in
    // all. Fields not set below stay 0, among them the compression at offset 30, which one refusal
    // case overwrites.
    Bytes b(54 + 16, 0);
    b[0] = 'B';
    b[1] = 'M';
    Le(b, 2, (unsigned long)b.size(), 4);
    // The pixels start right after the headers (14 + 40 bytes), so the file ends exactly with its
    // last row and losing one byte already cuts pixels.
    Le(b, 10, 54, 4);
    Le(b, 14, 40, 4);
    Le(b, 18, 2, 4);
    Le(b, 22, 2, 4);
    Le(b, 26, 1, 2);
    Le(b, 28, 24, 2);
    return b;
}

// Signature and header chunk only: 8 + 8 + 13 + 4 = 33 bytes, a length the file limit cases depend
// on. The checksum and the fields after the height stay 0, and the tests still expect such a file
// to be accepted.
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
    // The first segment's length of 4 counts its own two bytes, so the next marker is at offset 8.
    // It has an extra 0xFF fill byte in front, which a marker search has to step over.
    Bytes b = {0xFF, 0xD8, 0xFF, 0xE0, 0, 4, 0, 0, 0xFF, 0xFF, 0xC2, 0, 11, 8, 0, 0, 0, 0, 1, 1, 0x11, 0};
    // A JPEG frame stores its height before its width, after the length and the precision byte.
    Be(b, 14, height, 2);
    Be(b, 16, width, 2);
    return b;
}

// A little-endian TIFF with its directory at offset 8: a 2-byte entry count, two 12-byte entries
// and a 4-byte next-directory offset of 0. It names no strips, so it tests the declared size
// alone.
Bytes Tiff(unsigned long width, unsigned long height)
{
    Bytes b = {'I', 'I', '*', 0, 8, 0, 0, 0, 2, 0};
    b.resize(10 + 24 + 4, 0);
    Le(b, 10, 256, 2);
    Le(b, 12, 3, 2);   // SHORT
    Le(b, 14, 1, 4);
    // A SHORT fills just the first two bytes of the 4-byte value field, while the height below is
    // a LONG and fills four. The pair covers both ways of storing a size.
    Le(b, 18, width, 2);
    Le(b, 22, 257, 2);
    Le(b, 24, 4, 2);   // LONG
    Le(b, 26, 1, 4);
    Le(b, 30, height, 4);
    return b;
}

// The tests patch and splice this array by offset: the screen size at 6 and 8, the frame at 13 and
// the frame's flag byte at 22. Those numbers must follow if its layout changes.
const unsigned char kGifNoTable[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x2c, 0x00,
                                     0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3b};

// One row of the table below. A width and height of 0, 0 mean that the reported size is not
// compared; if either is nonzero, both are.
struct HeaderCase {
    const char *what;
    Bytes bytes;
    ImageFileKind kind;
    bool accepted;
    long long width, height;
};

// Works on its own copy, so a shared base file stays as it was. The plain function pointer accepts
// only lambdas without captures.
Bytes Changed(Bytes b, void (*change)(Bytes &))
{
    change(b);
    return b;
}

// The count must not exceed the size: resize would otherwise append zeros and the file would grow
// instead of being cut.
Bytes FirstBytes(Bytes b, size_t count)
{
    b.resize(count);
    return b;
}

} // namespace

TEST(FileHeader, DeclaredSizesAndRefusals)
{
    // Refused files are still expected to report the size they declare: the negative BMP width
    // comes back as -2, and a width of 2^32-1 stays positive. A negative BMP height is valid and
    // means rows from the top, so -2 is reported as 2. The pixel limit is on the product: 8192 x
    // 8192 is 67,108,864 pixels and passes, one more row does not.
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
    // A null pointer with a nonzero length and a real pointer with length 0 must both be refused.
    EXPECT_FALSE(CheckImageFile(nullptr, 10).accepted);
    EXPECT_FALSE(CheckImageFile(kGifNoTable, 0).accepted);
}

TEST(FileHeader, AGifWithoutColourTablesGetsADefaultGlobalTable)
{
    Bytes gif(kGifNoTable, kGifNoTable + sizeof kGifNoTable);
    // Fatal on failure, as is the size check after it, because the lines below index into the
    // enlarged vector.
    ASSERT_TRUE(MendImageFile(gif));
    // The inserted table has 256 entries of 3 bytes.
    ASSERT_EQ(gif.size(), sizeof kGifNoTable + 768);
    // 0x80 says that a global table is present; the low three bits hold 7, for 2 << 7 = 256
    // entries.
    EXPECT_EQ(gif[10], 0x87);
    EXPECT_EQ(gif[13], 0);
    // Entry i starts at 13 + 3 * i, so entry 200 is expected to begin with the value 200.
    EXPECT_EQ(gif[13 + 3 * 200], 200);
    EXPECT_EQ(gif[13 + 768], 0x2c);   // the frame follows the table
    // Everything from the frame to the end has to move behind the table unchanged.
    EXPECT_TRUE(Bytes(gif.begin() + 13 + 768, gif.end()) == Bytes(kGifNoTable + 13, kGifNoTable + sizeof kGifNoTable));
    EXPECT_FALSE(MendImageFile(gif)) << "a global table now covers the frame";

    // A frame with a local table of its own needs nothing.
    Bytes local(kGifNoTable, kGifNoTable + sizeof kGifNoTable);
    local[22] = 0x80;   // local table of 2 entries
    // Two entries of 3 bytes, placed directly after the 10-byte frame descriptor that starts at
    // 13.
    local.insert(local.begin() + 23, 6, 0x40);
    EXPECT_FALSE(MendImageFile(local));
    // After an extension, a frame without one is found all the same.
    Bytes extended(kGifNoTable, kGifNoTable + sizeof kGifNoTable);
    // A complete extension block: introducer, label, a sub-block of 4 bytes and the 0 that ends
    // it. The frame then starts 8 bytes later, at 21.
    const unsigned char control[] = {0x21, 0xF9, 4, 0, 0, 0, 0, 0};
    extended.insert(extended.begin() + 13, control, control + sizeof control);
    EXPECT_TRUE(MendImageFile(extended));
    // Other formats are left to the codec, so the call reports no change.
    Bytes png = Png(1, 1);
    EXPECT_FALSE(MendImageFile(png));
}

namespace {

// The order matters: the tables fill it by position as left, top, width, height. Values are
// written as 16 bits, so 65535 is the largest that survives.
struct GifFrame {
    unsigned left, top, width, height;
};

// A GIF of the given logical screen and frames, each with the same few
// bytes of image data.  Without a global colour table each frame has a local
// table of two colours; with one (globalEntries 2 to 256, a power of two)
// the frames have none.
Bytes Gif(unsigned width, unsigned height, const std::vector<GifFrame> &frames, unsigned globalEntries = 0)
{
    Bytes b = {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0, 0};
    Le(b, 6, width, 2);
    Le(b, 8, height, 2);
    if (globalEntries > 0) {
        // Finds the size code n for which 2 << n reaches the entry count: 16 entries give 3 and a
        // flag byte of 0x83, 256 give 7.
        unsigned sizeBits = 0;
        while ((2u << sizeBits) < globalEntries) sizeBits++;
        b[10] = (unsigned char)(0x80 | sizeBits);
        // The colours contain 0x2C and 0x21, the bytes that open a frame and an extension. A check
        // that did not skip the table by its full length would take colours for blocks.
        for (unsigned i = 0; i < globalEntries; i++) b.insert(b.end(), {(unsigned char)i, 0x2C, 0x21});
    }
    for (const GifFrame &f : frames) {
        size_t at = b.size();
        b.resize(at + 10, 0);
        b[at] = 0x2C;
        Le(b, at + 1, f.left, 2);
        Le(b, at + 3, f.top, 2);
        Le(b, at + 5, f.width, 2);
        Le(b, at + 7, f.height, 2);
        if (globalEntries == 0) {
            b[at + 9] = 0x80;   // a local table of 2 entries
            b.insert(b.end(), {0, 0, 0, 255, 255, 255});
        }
        // A code size byte, one sub-block of 2 bytes and its 0 terminator. The data does not grow
        // with the frame's declared size, so a huge frame still makes a tiny file.
        b.insert(b.end(), {2, 2, 0x44, 0x01, 0});
    }
    b.push_back(0x3B);
    return b;
}

// A TIFF of one strip of count bytes at offset at (the file ends after the
// directory unless the strip needs more).
Bytes TiffWithStrip(unsigned long at, unsigned long count, size_t fileSize)
{
    Bytes b = {'I', 'I', '*', 0, 8, 0, 0, 0, 4, 0};
    b.resize(10 + 4 * 12 + 4, 0);
    // Tag, type and value of each entry: a 4 x 4 image, then the strip's offset (273) and byte
    // count (279).
    const unsigned long entries[4][3] = {{256, 3, 4}, {257, 3, 4}, {273, 4, at}, {279, 4, count}};
    for (int i = 0; i < 4; i++) {
        size_t e = 10 + 12 * (size_t)i;
        Le(b, e, entries[i][0], 2);
        Le(b, e + 2, entries[i][1], 2);
        Le(b, e + 4, 1, 4);
        // Writing four bytes also suits the SHORT entries, since in little-endian order the value
        // lands in the first two and the rest are 0.
        Le(b, e + 8, entries[i][2], 4);
    }
    // Only ever lengthens the file. Without padding it has 10 + 48 + 4 = 62 bytes, which is what a
    // fileSize of 0 gives.
    if (b.size() < fileSize) b.resize(fileSize, 0x11);
    return b;
}

} // namespace

// A frame larger than the logical screen, outside it or above the pixel
// limit is refused by the header check, before the codec allocates for it.
TEST(FileHeader, GifFramesOutsideTheScreenOrAboveTheLimitAreRefused)
{
    // A malformed file reports the screen size, one above the pixel limit the size of the
    // offending frame. In the first row the frame both leaves the screen and exceeds the limit,
    // and the limit decides the verdict. The frame at 65535, 65535 ends at 65536, which would wrap
    // to 0 in 16-bit arithmetic and seem to lie inside. The row with three frames shows that the
    // walk goes on past the first.
    struct Case {
        const char *what;
        unsigned screenWidth, screenHeight;
        std::vector<GifFrame> frames;
        ImageFileVerdict verdict;
        long long width, height;   // reported
    } cases[] = {
        {"1 x 1 screen, 65535 x 65535 frame", 1, 1, {{0, 0, 65535, 65535}}, IMAGE_FILE_TOO_MANY_PIXELS, 65535, 65535},
        {"frame filling the screen", 10, 8, {{0, 0, 10, 8}}, IMAGE_FILE_ACCEPTED, 10, 8},
        {"frame in the last corner", 10, 8, {{9, 7, 1, 1}}, IMAGE_FILE_ACCEPTED, 10, 8},
        {"frame one column too wide", 10, 8, {{0, 0, 11, 8}}, IMAGE_FILE_MALFORMED, 10, 8},
        {"frame one row too high", 10, 8, {{0, 0, 10, 9}}, IMAGE_FILE_MALFORMED, 10, 8},
        {"frame moved right by one", 10, 8, {{1, 0, 10, 8}}, IMAGE_FILE_MALFORMED, 10, 8},
        {"frame moved down by one", 10, 8, {{0, 1, 10, 8}}, IMAGE_FILE_MALFORMED, 10, 8},
        {"frame right of the screen", 10, 8, {{10, 0, 1, 1}}, IMAGE_FILE_MALFORMED, 10, 8},
        {"frame at 65535, 65535", 10, 8, {{65535, 65535, 1, 1}}, IMAGE_FILE_MALFORMED, 10, 8},
        {"second frame outside", 10, 8, {{0, 0, 10, 8}, {5, 0, 6, 1}}, IMAGE_FILE_MALFORMED, 10, 8},
        {"third frame above the limit", 65535, 65535, {{0, 0, 4, 4}, {0, 0, 8, 8}, {0, 0, 8192, 8193}},
         IMAGE_FILE_TOO_MANY_PIXELS, 8192, 8193},
        {"frame of 8192 x 8192 (the limit)", 8192, 8192, {{0, 0, 8192, 8192}}, IMAGE_FILE_ACCEPTED, 8192, 8192},
    };
    for (const Case &c : cases) {
        Bytes gif = Gif(c.screenWidth, c.screenHeight, c.frames);
        ImageFileCheck check = CheckImageFile(gif.data(), gif.size());
        EXPECT_EQ(check.kind, IMAGE_FILE_GIF) << c.what;
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.accepted, c.verdict == IMAGE_FILE_ACCEPTED) << c.what;
        EXPECT_EQ(check.width, c.width) << c.what;
        EXPECT_EQ(check.height, c.height) << c.what;
    }
}

// A global colour table lies between the screen descriptor and the first
// block: the frames after it are checked, a file cut inside it is truncated,
// and frames it covers need no mending.
TEST(FileHeader, GifFramesAfterAGlobalColourTableAreChecked)
{
    // The cuts are counted from the 13 bytes before the table: 700 of its 768 bytes in one case,
    // the whole 12-byte table plus 5 of the 10 descriptor bytes in the other. Truncated files
    // still report the screen size, which was read before the cut.
    struct Case {
        const char *what;
        Bytes bytes;
        ImageFileVerdict verdict;
        long long width, height;   // reported
    } cases[] = {
        {"2 colours, frame filling the screen", Gif(10, 8, {{0, 0, 10, 8}}, 2), IMAGE_FILE_ACCEPTED, 10, 8},
        {"256 colours, two frames", Gif(10, 8, {{0, 0, 10, 8}, {9, 7, 1, 1}}, 256), IMAGE_FILE_ACCEPTED, 10, 8},
        {"256 colours, frame one column too wide", Gif(10, 8, {{0, 0, 11, 8}}, 256), IMAGE_FILE_MALFORMED, 10, 8},
        {"16 colours, second frame above the limit", Gif(65535, 65535, {{0, 0, 4, 4}, {0, 0, 8192, 8193}}, 16),
         IMAGE_FILE_TOO_MANY_PIXELS, 8192, 8193},
        {"256 colours, cut inside the table", FirstBytes(Gif(10, 8, {{0, 0, 10, 8}}, 256), 13 + 700),
         IMAGE_FILE_TRUNCATED, 10, 8},
        {"4 colours, cut inside the frame", FirstBytes(Gif(10, 8, {{0, 0, 10, 8}}, 4), 13 + 12 + 5),
         IMAGE_FILE_TRUNCATED, 10, 8},
    };
    for (const Case &c : cases) {
        ImageFileCheck check = CheckImageFile(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(check.kind, IMAGE_FILE_GIF) << c.what;
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.width, c.width) << c.what;
        EXPECT_EQ(check.height, c.height) << c.what;
    }
    Bytes covered = Gif(10, 8, {{0, 0, 10, 8}}, 256);
    // Kept to show that a call returning false has not altered a single byte.
    const Bytes before = covered;
    EXPECT_FALSE(MendImageFile(covered));
    EXPECT_TRUE(covered == before);
}

// Why a file is refused: data declared past its end is "truncated", apart
// from plain malformations and sizes above the caller's limits.
TEST(FileHeader, VerdictsNameTheReason)
{
    Bytes gif = Gif(4, 4, {{0, 0, 4, 4}});
    Bytes png = Png(4, 4);
    Bytes pngWithData = png;
    // The data chunk declares 20 bytes, so the resize adds 24: the data and a 4-byte checksum. The
    // file is then 33 + 8 + 24 = 65 bytes long.
    pngWithData.insert(pngWithData.end(), {0, 0, 0, 20, 'I', 'D', 'A', 'T'});
    pngWithData.resize(pngWithData.size() + 24, 0);
    Bytes wholePng = pngWithData;
    // An empty end chunk of 12 bytes: length, type and checksum. Cutting 1 to 4 bytes therefore
    // eats into the checksum, and cutting 6 leaves half of the type.
    wholePng.insert(wholePng.end(), {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xAE, 0x42, 0x60, 0x82});
    // A PNG or GIF that stops exactly between blocks is accepted even without its end marker; one
    // that stops within a block is truncated. The cut at 37 leaves 4 bytes of the second chunk's
    // header. For the TIFF strip, 100 + 48 = 148 is the exact file size needed, so 147 is one
    // short.
    struct Case {
        const char *what;
        Bytes bytes;
        ImageFileVerdict verdict;
    } cases[] = {
        {"BMP pixels cut short", Changed(Bmp(), [](Bytes &b) { b.pop_back(); }), IMAGE_FILE_TRUNCATED},
        {"BMP header only", Changed(Bmp(), [](Bytes &b) { b.resize(54); }), IMAGE_FILE_TRUNCATED},
        {"BMP bit count 7", Changed(Bmp(), [](Bytes &b) { Le(b, 28, 7, 2); }), IMAGE_FILE_MALFORMED},
        {"PNG with its data chunk whole", pngWithData, IMAGE_FILE_ACCEPTED},
        {"PNG with its data chunk cut", Bytes(pngWithData.begin(), pngWithData.end() - 1), IMAGE_FILE_TRUNCATED},
        {"PNG cut inside a chunk header", Bytes(pngWithData.begin(), pngWithData.begin() + 37), IMAGE_FILE_TRUNCATED},
        {"PNG whole, its end chunk too", wholePng, IMAGE_FILE_ACCEPTED},
        {"PNG 1 byte short", Bytes(wholePng.begin(), wholePng.end() - 1), IMAGE_FILE_TRUNCATED},
        {"PNG 2 bytes short", Bytes(wholePng.begin(), wholePng.end() - 2), IMAGE_FILE_TRUNCATED},
        {"PNG 3 bytes short", Bytes(wholePng.begin(), wholePng.end() - 3), IMAGE_FILE_TRUNCATED},
        {"PNG 4 bytes short", Bytes(wholePng.begin(), wholePng.end() - 4), IMAGE_FILE_TRUNCATED},
        {"PNG with its end chunk's type cut", Bytes(wholePng.begin(), wholePng.end() - 6), IMAGE_FILE_TRUNCATED},
        {"GIF whole", gif, IMAGE_FILE_ACCEPTED},
        {"GIF without its trailer", Bytes(gif.begin(), gif.end() - 1), IMAGE_FILE_ACCEPTED},
        {"GIF cut inside its image data", Bytes(gif.begin(), gif.end() - 3), IMAGE_FILE_TRUNCATED},
        {"GIF cut inside its frame's descriptor", Bytes(gif.begin(), gif.begin() + 18), IMAGE_FILE_TRUNCATED},
        {"GIF of an unknown block", Changed(gif, [](Bytes &b) { b.insert(b.end() - 1, 0x77); }), IMAGE_FILE_MALFORMED},
        {"JPEG cut before its frame", Bytes{0xFF, 0xD8, 0xFF, 0xE0, 0, 40}, IMAGE_FILE_TRUNCATED},
        {"JPEG scan before any frame", Bytes{0xFF, 0xD8, 0xFF, 0xDA, 0, 2}, IMAGE_FILE_MALFORMED},
        {"TIFF strip inside", TiffWithStrip(100, 48, 148), IMAGE_FILE_ACCEPTED},
        {"TIFF strip one byte past the end", TiffWithStrip(100, 48, 147), IMAGE_FILE_TRUNCATED},
        {"TIFF strip far past the end", TiffWithStrip(0xFFFFFF00ul, 48, 148), IMAGE_FILE_TRUNCATED},
        {"TIFF directory past the end", Changed(Tiff(1, 1), [](Bytes &b) { Le(b, 4, 5000, 4); }), IMAGE_FILE_TRUNCATED},
        {"TIFF without its height", Changed(Tiff(1, 1), [](Bytes &b) { Le(b, 22, 999, 2); }), IMAGE_FILE_MALFORMED},
    };
    for (const Case &c : cases) {
        ImageFileCheck check = CheckImageFile(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
        EXPECT_EQ(check.accepted, c.verdict == IMAGE_FILE_ACCEPTED) << c.what;
    }
}

namespace {

// A file that the check reads through its source, counting the bytes read;
// reads at or past failAt fail.
struct CountingFile {
    Bytes bytes;
    unsigned long long failAt;
    // Counts bytes delivered by successful reads; refused ones add nothing.
    unsigned long long read = 0;
    // Static so that it fits the source's function pointer; the object itself comes back through
    // context.
    static bool Read(void *context, unsigned long long at, unsigned char *out, size_t count)
    {
        CountingFile *f = static_cast<CountingFile *>(context);
        // The check has to clip its requests to the size given by the source, so reading a fixed
        // block near the end must not run over.
        EXPECT_LE(at + count, f->bytes.size());
        // A request fails as a whole if any of its bytes lies at failAt or beyond, even when it
        // starts earlier.
        if (at + count > f->failAt) return false;
        std::copy(f->bytes.begin() + (long)at, f->bytes.begin() + (long)(at + count), out);
        f->read += count;
        return true;
    }
    // Hands out a pointer to this object and the size at this moment, so the object must outlive
    // the source and bytes must have its final length before the call.
    ImageFileSource Source() { return {this, bytes.size(), Read}; }
};

} // namespace

// The caller's limits: file bytes and pixels; the source is read only where
// the header is, and a read that fails refuses the file.
TEST(FileHeader, LimitsComeFromTheCallerAndTheFileIsReadWhereNeeded)
{
    // 256 * 2^20 is 2^28, exactly 16384 x 16384. A 12000 x 8000 image has 96,000,000 pixels,
    // between this limit and the framework's, so the same file gets two verdicts.
    const unsigned long long mib = 1024 * 1024, megapixels256 = 256 * mib;
    struct Case {
        const char *what;
        Bytes bytes;
        unsigned long long maxBytes, maxPixels;
        ImageFileVerdict verdict;
    } cases[] = {
        {"PNG of 12000 x 8000 at 256 megapixels", Png(12000, 8000), mib, megapixels256, IMAGE_FILE_ACCEPTED},
        {"PNG of 12000 x 8000 at the framework's limit", Png(12000, 8000), mib, IMAGE_FILE_MAX_PIXELS,
         IMAGE_FILE_TOO_MANY_PIXELS},
        {"PNG of 16384 x 16384 (the limit)", Png(16384, 16384), mib, megapixels256, IMAGE_FILE_ACCEPTED},
        {"PNG of 16384 x 16385", Png(16384, 16385), mib, megapixels256, IMAGE_FILE_TOO_MANY_PIXELS},
        {"PNG one byte over the file limit", Png(4, 4), 32, megapixels256, IMAGE_FILE_TOO_MANY_BYTES},
        {"PNG at the file limit", Png(4, 4), 33, megapixels256, IMAGE_FILE_ACCEPTED},
        {"other file over the file limit", Bytes(100, 7), 99, megapixels256, IMAGE_FILE_TOO_MANY_BYTES},
    };
    for (Case &c : cases) {
        // A failAt of ~0 is beyond any request, so no read fails here.
        CountingFile file = {c.bytes, ~0ull};
        ImageFileCheck check = CheckImageSource(file.Source(), c.maxBytes, c.maxPixels);
        EXPECT_EQ(check.verdict, c.verdict) << c.what;
    }

    // A 48 MB TIFF whose directory is at its end (where some encoders put
    // it): the check reads a few blocks, not the file.
    const size_t stripBytes = 48u << 20;
    // Built with the directory in its usual place, then taken apart: the first 8 bytes go to the
    // front of the big file, the rest behind the strip. The entries hold their values inline, so
    // they need no change when moved.
    Bytes head = TiffWithStrip(8, (unsigned long)stripBytes, 0);   // its directory at 8
    CountingFile file = {Bytes(8 + stripBytes, 0x22), ~0ull};
    std::copy(head.begin(), head.begin() + 8, file.bytes.begin());
    size_t directoryAt = file.bytes.size();
    file.bytes.insert(file.bytes.end(), head.begin() + 8, head.end());
    // Points the header at the moved directory, at 8 + 48 MB.
    Le(file.bytes, 4, (unsigned long)directoryAt, 4);
    ImageFileCheck check = CheckImageSource(file.Source(), 64 * mib, megapixels256);
    EXPECT_EQ(check.verdict, IMAGE_FILE_ACCEPTED);
    EXPECT_EQ(check.width, 4);
    // At most 12,288 bytes may be read from a file of over 50 million, so a check that loads or
    // scans the strip fails here.
    EXPECT_LE(file.read, 3u * 4096u);

    // A read that fails is no header.
    CountingFile failing = {Png(4, 4), 20};
    // The source claims all 33 bytes, but bytes from 20 on, where the height starts, cannot be
    // read. The expected verdict is malformed and not truncated, since the declared data does fit
    // the file's size.
    EXPECT_EQ(CheckImageSource(failing.Source(), mib, megapixels256).verdict, IMAGE_FILE_MALFORMED);
}
