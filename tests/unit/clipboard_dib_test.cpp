// Clipboard bitmap blocks: which blocks from other programs are taken in and
// where their parts are, and the layout of the blocks a copy writes.
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "image/dib.h"

namespace {

// Builds clipboard bitmap blocks byte by byte and checks what the DIB reader accepts, where it
// finds the masks, colours and pixels, and what the writers produce. A Header from With goes
// through Block, which lays it out as a BITMAPINFOHEADER in a buffer of a chosen size;
// ReadDibLayout then turns that block into a DibLayout or an error code. Only after DIB_OK may the
// layout be used, and WriteNormalizedDibInfo needs it together with the same block. The last test
// covers the copying direction and reads its own header back.
struct Header {
    uint32_t size = 40;
    int32_t width = 5, height = 3;
    uint16_t planes = 1, bits = 24;
    uint32_t compression = 0;
    uint32_t used = 0;
};

// Writes the value low byte first, as the DIB format stores it, whatever the byte order of the
// machine running the test. The caller must leave four bytes from `at`.
void Put32(std::vector<unsigned char> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<unsigned char>(v >> (8 * i));
}

void Put16(std::vector<unsigned char> &b, size_t at, uint16_t v)
{
    b[at] = static_cast<unsigned char>(v);
    b[at + 1] = static_cast<unsigned char>(v >> 8);
}

// A block of `bytes` bytes (all 0xAB past the header) with the header at its start.
std::vector<unsigned char> Block(const Header &h, size_t bytes)
{
    // The filler is deliberately not zero, so colours or masks taken from the wrong place do not
    // pass for empty fields.
    std::vector<unsigned char> b(bytes, 0xAB);
    // A block under 40 bytes has no room for the fields and stays pure filler. The reader has to
    // refuse it by its length alone.
    if (bytes >= 40) {
        std::memset(b.data(), 0, 40);
        // The size field is only a claim and is written as given, even if it is 12 or 4000; the
        // block itself keeps the length asked for.
        Put32(b, 0, h.size);
        Put32(b, 4, static_cast<uint32_t>(h.width));
        Put32(b, 8, static_cast<uint32_t>(h.height));
        Put16(b, 12, h.planes);
        Put16(b, 14, h.bits);
        Put32(b, 16, h.compression);
        // Offset 32 is biClrUsed. The fields in between, from offset 20, stay zero from the
        // memset.
        Put32(b, 32, h.used);
    }
    return b;
}

// The optional arguments come in order of how often the cases need them, not in header order: used
// colours first, then compression, header size and planes.
Header With(int32_t w, int32_t h, uint16_t bits, uint32_t used = 0, uint32_t compression = 0, uint32_t size = 40,
            uint16_t planes = 1)
{
    Header x;
    x.width = w;
    x.height = h;
    x.bits = bits;
    x.used = used;
    x.compression = compression;
    x.size = size;
    x.planes = planes;
    return x;
}

// One crafted block and its expected result. The byte counts are sums of header, masks or table,
// and pixels: 8 bits with 16 colours needs 40 + 64 + 24 = 128 bytes, and 127 is a short block. A
// table without a stated count is full size, 1024 bytes at 8 bits.
struct Case {
    const char *what;
    Header header;
    // Real length of the block, independent of the size the header claims.
    size_t bytes;
    int expected;
};

// 5 x 3 at 24 bits: rows of 16 bytes, 48 pixel bytes after the header.
const Case cases[] = {
    {"exact 24-bit block", With(5, 3, 24), 40 + 48, DIB_OK},
    {"block one byte short of its pixels", With(5, 3, 24), 40 + 47, DIB_SHORT_BLOCK},
    {"block shorter than a header", With(5, 3, 24), 39, DIB_SHORT_HEADER},
    {"empty block", With(5, 3, 24), 0, DIB_SHORT_HEADER},
    {"core header of 12 bytes", With(5, 3, 24, 0, 0, 12), 200, DIB_SHORT_HEADER},
    {"header size past the block", With(5, 3, 24, 0, 0, 4000), 200, DIB_SHORT_HEADER},
    {"header size of 4 GB", With(5, 3, 24, 0, 0, 0xFFFFFFFFu), 200, DIB_SHORT_HEADER},
    {"zero width", With(0, 3, 24), 200, DIB_BAD_SIZE},
    {"zero height", With(5, 0, 24), 200, DIB_BAD_SIZE},
    {"negative width", With(-5, 3, 24), 200, DIB_BAD_SIZE},
    {"negative height", With(5, -3, 24), 200, DIB_BAD_SIZE},
    {"most negative height", With(5, INT32_MIN, 24), 200, DIB_BAD_SIZE},
    {"huge width", With(0x7FFFFFFF, 1, 24), 200, DIB_BAD_SIZE},
    {"side just above the limit", With(DIB_MAX_SIDE + 1, 1, 8), 200, DIB_BAD_SIZE},
    {"too many pixels", With(DIB_MAX_SIDE, DIB_MAX_SIDE, 1), 200, DIB_BAD_SIZE},
    {"sides at the limit, block short", With(DIB_MAX_SIDE, 2, 24), 200, DIB_SHORT_BLOCK},
    {"two planes", With(5, 3, 24, 0, 0, 40, 2), 200, DIB_BAD_FORMAT},
    {"bit count 7", With(5, 3, 7), 200, DIB_BAD_FORMAT},
    {"bit count 0", With(5, 3, 0), 200, DIB_BAD_FORMAT},
    {"run-length 8-bit", With(5, 3, 8, 0, 1), 2000, DIB_BAD_COMPRESSION},
    {"run-length 4-bit", With(5, 3, 4, 0, 2), 2000, DIB_BAD_COMPRESSION},
    {"embedded JPEG", With(5, 3, 24, 0, 4), 2000, DIB_BAD_COMPRESSION},
    {"embedded PNG", With(5, 3, 24, 0, 5), 2000, DIB_BAD_COMPRESSION},
    {"masks at 24 bits", With(5, 3, 24, 0, 3), 2000, DIB_BAD_COMPRESSION},
    {"masks at 8 bits", With(5, 3, 8, 0, 3), 2000, DIB_BAD_COMPRESSION},
    {"257 colours", With(5, 3, 8, 257), 4000, DIB_BAD_COLOR_COUNT},
    {"4 G colours", With(5, 3, 8, 0xFFFFFFFFu), 4000, DIB_BAD_COLOR_COUNT},
    // 8 bits: rows of 8 bytes, 24 pixel bytes; the table decides where they start.
    {"8-bit, full table", With(5, 3, 8), 40 + 1024 + 24, DIB_OK},
    {"8-bit, table cut short", With(5, 3, 8), 40 + 1000, DIB_SHORT_BLOCK},
    {"8-bit, 16 colours", With(5, 3, 8, 16), 40 + 64 + 24, DIB_OK},
    {"8-bit, 16 colours, pixels short", With(5, 3, 8, 16), 40 + 64 + 23, DIB_SHORT_BLOCK},
    {"1-bit, two colours", With(5, 3, 1), 40 + 8 + 12, DIB_OK},
    {"4-bit, sixteen colours", With(5, 3, 4), 40 + 64 + 12, DIB_OK},
    {"32-bit with masks", With(5, 3, 32, 0, 3), 40 + 12 + 60, DIB_OK},
    {"32-bit masks past the block", With(5, 3, 32, 0, 3), 40 + 11, DIB_SHORT_BLOCK},
    {"16-bit with masks in a V4 header", With(5, 3, 16, 0, 3, 108), 108 + 36, DIB_OK},
    {"masks claimed by a 44-byte header", With(5, 3, 16, 0, 3, 44), 200, DIB_SHORT_HEADER},
    {"V5 header, 24 bits", With(5, 3, 24, 0, 0, 124), 124 + 48, DIB_OK},
};

TEST(ClipboardDib, CraftedHeadersAreTakenInOrRefused)
{
    for (const Case &c : cases) {
        std::vector<unsigned char> block = Block(c.header, c.bytes);
        DibLayout layout;
        // data() of an empty vector may or may not be null, so the empty case passes null
        // explicitly.
        int result = ReadDibLayout(c.bytes == 0 ? nullptr : block.data(), c.bytes, &layout);
        EXPECT_EQ(result, c.expected) << c.what;
        if (result == DIB_OK) {
            // Everything the layout points at lies inside the block.
            EXPECT_LE(layout.pixelOffset + layout.pixelBytes, c.bytes) << c.what;
            // A colour entry takes 4 bytes. The cast makes the product size_t rather than int.
            EXPECT_LE(layout.colorOffset + size_t(layout.colorCount) * 4, c.bytes) << c.what;
            EXPECT_EQ(layout.pixelBytes, layout.rowBytes * size_t(layout.height)) << c.what;
            // Rebuilding the header reads only checked parts (the sanitizer
            // sees any read past the exactly sized block).
            unsigned char info[DIB_HEADER_BYTES + DIB_TABLE_BYTES];
            // The buffer holds a header plus the largest table, so the write fits as long as the
            // reader has limited the colour count; 257 colours must therefore be refused earlier.
            size_t n = WriteNormalizedDibInfo(block.data(), layout, info);
            EXPECT_LE(n, sizeof info) << c.what;
        }
    }
}

TEST(ClipboardDib, PartsOfReadableBlocks)
{
    DibLayout l;
    std::vector<unsigned char> b = Block(With(5, 3, 24), 40 + 48);
    ASSERT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_OK);
    EXPECT_EQ(l.width, 5);
    EXPECT_EQ(l.height, 3);
    // 5 pixels of 3 bytes are 15, and DIB rows are padded to a multiple of 4, hence 16.
    EXPECT_EQ(l.rowBytes, 16u);
    EXPECT_EQ(l.pixelOffset, 40u);
    EXPECT_EQ(l.colorCount, 0);

    b = Block(With(5, 3, 8, 16), 40 + 64 + 24);
    ASSERT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_OK);
    EXPECT_EQ(l.colorCount, 16);
    EXPECT_EQ(l.colorOffset, 40u);
    // The pixels start after the 16 entries the header states, 40 + 16 x 4 = 104, not after a full
    // table of 256.
    EXPECT_EQ(l.pixelOffset, 104u);
    EXPECT_EQ(l.rowBytes, 8u);

    b = Block(With(5, 3, 1), 40 + 8 + 12);
    ASSERT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_OK);
    EXPECT_EQ(l.colorCount, 2);
    // 5 pixels of 1 bit fit in one byte, which the padding brings to 4.
    EXPECT_EQ(l.rowBytes, 4u);

    // Above 8 bits an optional table of biClrUsed entries comes after the
    // masks and before the pixels; it is not reported as a colour table.
    b = Block(With(5, 3, 32, 2, 3), 40 + 12 + 8 + 60);
    ASSERT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_OK);
    EXPECT_EQ(l.maskOffset, 40u);
    // 40 header bytes, 12 of masks and 2 x 4 of table make 60.
    EXPECT_EQ(l.pixelOffset, 60u);
    EXPECT_EQ(l.colorCount, 0);
    // One byte less must fail: the pixels need 3 rows of 20 bytes, so the block ends exactly with
    // the last one.
    b.pop_back();
    EXPECT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_SHORT_BLOCK);

    // A V4 header holds the masks itself.
    b = Block(With(5, 3, 16, 0, 3, 108), 108 + 36);
    ASSERT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_OK);
    EXPECT_EQ(l.maskOffset, 40u);
    // Here the masks add nothing to the pixel offset, because offset 40 already lies within the
    // 108 header bytes.
    EXPECT_EQ(l.pixelOffset, 108u);
}

TEST(ClipboardDib, NormalizedInfoCarriesOnlyCheckedParts)
{
    // A V5 header at 8 bits with 3 colours becomes a 40-byte header with
    // exactly those 3 entries.
    std::vector<unsigned char> b = Block(With(5, 3, 8, 3, 0, 124), 124 + 12 + 24);
    // Twelve different values, none of them the filler, so a shifted or reordered copy of the
    // table is noticed.
    for (int i = 0; i < 12; i++)
        b[124 + i] = static_cast<unsigned char>(i + 1);
    DibLayout l;
    ASSERT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_OK);
    unsigned char info[DIB_HEADER_BYTES + DIB_TABLE_BYTES];
    size_t n = WriteNormalizedDibInfo(b.data(), l, info);
    ASSERT_EQ(n, 40u + 12u);
    EXPECT_EQ(info[0], 40);
    // Checking the low byte of each little-endian field is enough for the value, as the numbers
    // used here are below 256.
    EXPECT_EQ(info[4], 5);
    EXPECT_EQ(info[8], 3);
    EXPECT_EQ(info[14], 8);
    EXPECT_EQ(info[32], 3);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(info[40 + i], i + 1);

    // Masks follow a 40-byte header; the optional table above 8 bits is left out.
    b = Block(With(5, 3, 32, 2, 3, 108), 108 + 8 + 60);
    // Offset 40 is inside the V4 header. The values differ from the 1 to 12 left in `info` by the
    // first half, so an unwritten mask cannot pass.
    for (int i = 0; i < 12; i++)
        b[40 + i] = static_cast<unsigned char>(0x10 + i);
    ASSERT_EQ(ReadDibLayout(b.data(), b.size(), &l), DIB_OK);
    n = WriteNormalizedDibInfo(b.data(), l, info);
    ASSERT_EQ(n, 52u);
    EXPECT_EQ(info[0], 40);
    EXPECT_EQ(info[16], 3);
    // The colour count must drop to 0 along with the table; a 2 left here would announce entries
    // that do not follow.
    EXPECT_EQ(info[32], 0);
    for (int i = 0; i < 12; i++)
        EXPECT_EQ(info[40 + i], 0x10 + i);
}

TEST(ClipboardDib, CopyLayoutAndHeader)
{
    // `bits` is the depth of the picture and `bitCount` that of the block: 32 is written as 24. At
    // 8 bits a full table precedes the pixels, 40 + 256 x 4 = 1064.
    struct {
        int width, height, bits;
        int bitCount;
        size_t rowBytes, pixelOffset, blockBytes;
    } const copies[] = {
        {5, 3, 32, 24, 16, 40, 40 + 48},
        {4, 2, 32, 24, 12, 40, 40 + 24},
        {1, 1, 32, 24, 4, 40, 44},
        {5, 3, 8, 8, 8, 1064, 1064 + 24},
        {8, 2, 8, 8, 8, 1064, 1064 + 16},
    };
    for (const auto &c : copies) {
        DibCopyLayout l;
        ASSERT_EQ(DibCopyLayoutOf(c.width, c.height, c.bits, &l), 0);
        EXPECT_EQ(l.bitCount, c.bitCount);
        EXPECT_EQ(l.rowBytes, c.rowBytes);
        EXPECT_EQ(l.pixelOffset, c.pixelOffset);
        EXPECT_EQ(l.blockBytes, c.blockBytes);
    }
    DibCopyLayout l;
    EXPECT_EQ(DibCopyLayoutOf(5, 3, 16, &l), 1);
    EXPECT_EQ(DibCopyLayoutOf(0, 3, 32, &l), 1);
    // Rows of 90000 bytes times 30000 make 2.7 billion, above the 2147483647 a signed 32-bit size
    // can hold.
    EXPECT_EQ(DibCopyLayoutOf(30000, 30000, 32, &l), 1) << "a block of 2 GB or more";

    unsigned char h[40];
    // Filling with 0xEE first proves that the writer sets all 40 bytes, the zero ones included.
    memset(h, 0xEE, sizeof h);
    WriteDibCopyHeader(h, 5, 3, 24);
    // The initializer stops after the bit count; the language sets the remaining 24 bytes to zero.
    const unsigned char expected[40] = {40, 0, 0, 0, 5, 0, 0, 0, 3, 0, 0, 0, 1, 0, 24, 0};
    EXPECT_EQ(memcmp(h, expected, 40), 0);
    // A written copy reads back with the same layout.
    std::vector<unsigned char> block(40 + 48);
    memcpy(block.data(), h, 40);
    DibLayout read;
    ASSERT_EQ(ReadDibLayout(block.data(), block.size(), &read), DIB_OK);
    EXPECT_EQ(read.rowBytes, 16u);
}

}  // namespace
