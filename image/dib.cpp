// Layout of clipboard bitmap blocks: checking a block from any program before
// anything reads it, and the layout of the blocks the copy writes.
#include "image/dib.h"

#include <cstring>

namespace {

// Assembles the value byte by byte, lowest first, so p may sit at any alignment inside a block.
// The caller must already know that four bytes are there.
uint32_t ReadU32(const unsigned char *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

int32_t ReadS32(const unsigned char *p)
{
    return static_cast<int32_t>(ReadU32(p));
}

uint16_t ReadU16(const unsigned char *p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

void WriteU32(unsigned char *p, uint32_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
    p[2] = static_cast<unsigned char>(v >> 16);
    p[3] = static_cast<unsigned char>(v >> 24);
}

void WriteU16(unsigned char *p, uint16_t v)
{
    p[0] = static_cast<unsigned char>(v);
    p[1] = static_cast<unsigned char>(v >> 8);
}

bool KnownBitCount(int bits)
{
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// A negative height, which marks a top-down bitmap, fails here too, so accepted blocks hold their
// rows bottom-up.
bool SizeInLimits(int32_t width, int32_t height)
{
    if (width < 1 || height < 1 || width > DIB_MAX_SIDE || height > DIB_MAX_SIDE)
        return false;
    // One factor is widened before the multiplication; a product of two 32-bit sides could
    // overflow.
    return int64_t(width) * height <= DIB_MAX_PIXELS;
}

// Colour masks at 16 and 32 bits are read; every other compression (run
// lengths, embedded JPEG or PNG) is not.
bool HandledCompression(uint32_t compression, int bits)
{
    if (compression == DIB_RGB)
        return true;
    return compression == DIB_BITFIELDS && (bits == 16 || bits == 32);
}

}  // namespace

// Returns at the first check that fails and fills *layout only on DIB_OK. The offsets it stores
// count from the start of the block.
int ReadDibLayout(const unsigned char *block, size_t size, DibLayout *layout)
{
    if (block == nullptr || size < DIB_HEADER_BYTES)
        return DIB_SHORT_HEADER;
    uint32_t headerSize = ReadU32(block);
    // The stated header must cover the 40 bytes whose fields are read below and must itself lie
    // inside the block.
    if (headerSize < DIB_HEADER_BYTES || headerSize > size)
        return DIB_SHORT_HEADER;
    int32_t width = ReadS32(block + 4);
    int32_t height = ReadS32(block + 8);
    if (!SizeInLimits(width, height))
        return DIB_BAD_SIZE;
    int bits = ReadU16(block + 14);
    if (ReadU16(block + 12) != 1 || !KnownBitCount(bits))
        return DIB_BAD_FORMAT;
    uint32_t compression = ReadU32(block + 16);
    if (!HandledCompression(compression, bits))
        return DIB_BAD_COMPRESSION;
    // The limit holds at every depth, since the count also moves the pixel offset of blocks above
    // 8 bits.
    uint32_t used = ReadU32(block + 32);
    if (used > 256)
        return DIB_BAD_COLOR_COUNT;

    DibLayout l = {};
    l.width = width;
    l.height = height;
    l.bitCount = bits;
    l.compression = static_cast<int>(compression);
    // All arithmetic below is in 64 bits from values bounded above, so it
    // cannot wrap.
    uint64_t offset = headerSize;
    if (compression == DIB_BITFIELDS) {
        // A 40-byte header is followed by the masks; larger headers hold them.
        l.maskOffset = DIB_HEADER_BYTES;
        // Masks after a 40-byte header occupy bytes 40 to 51 and push the rest back by 12. A
        // longer header must reach at least 52 bytes to contain them.
        if (headerSize == DIB_HEADER_BYTES)
            offset += 12;
        else if (headerSize < DIB_HEADER_BYTES + 12)
            return DIB_SHORT_HEADER;
    }
    uint64_t entries = used;
    // Zero stands for a full table: 16 entries at 4 bits, 256 at 8.
    if (bits <= 8 && entries == 0)
        entries = uint64_t(1) << bits;
    if (bits <= 8) {
        l.colorCount = static_cast<int>(entries);
        l.colorOffset = static_cast<size_t>(offset);
    }
    // Above 8 bits a table is stepped over but not recorded, so colorCount stays 0.
    offset += entries * 4;
    // Rows are padded to 32-bit units: 5 pixels at 24 bits are 120 bits, giving 16 bytes.
    uint64_t rowBytes = (uint64_t(width) * bits + 31) / 32 * 4;
    uint64_t pixelBytes = rowBytes * uint64_t(height);
    // The offset is compared first, which keeps the unsigned subtraction from wrapping.
    if (offset > size || pixelBytes > size - offset)
        return DIB_SHORT_BLOCK;
    l.pixelOffset = static_cast<size_t>(offset);
    l.rowBytes = static_cast<size_t>(rowBytes);
    l.pixelBytes = static_cast<size_t>(pixelBytes);
    *layout = l;
    return DIB_OK;
}

// The layout must come from ReadDibLayout on this same block, as nothing is checked again. The
// output needs room for up to 1064 bytes: the header and 256 colours.
size_t WriteNormalizedDibInfo(const unsigned char *block, const DibLayout &layout, unsigned char *out)
{
    std::memset(out, 0, DIB_HEADER_BYTES);
    WriteU32(out, DIB_HEADER_BYTES);
    WriteU32(out + 4, static_cast<uint32_t>(layout.width));
    WriteU32(out + 8, static_cast<uint32_t>(layout.height));
    WriteU16(out + 12, 1);
    WriteU16(out + 14, static_cast<uint16_t>(layout.bitCount));
    WriteU32(out + 16, static_cast<uint32_t>(layout.compression));
    // Resolution is kept, the image size and important count are not needed.
    std::memcpy(out + 24, block + 24, 8);
    size_t written = DIB_HEADER_BYTES;
    if (layout.compression == DIB_BITFIELDS) {
        std::memcpy(out + written, block + layout.maskOffset, 12);
        written += 12;
    } else if (layout.bitCount <= 8) {
        // The count is written out even where the source said 0, so the header agrees with the
        // entries copied.
        WriteU32(out + 32, static_cast<uint32_t>(layout.colorCount));
        std::memcpy(out + written, block + layout.colorOffset, size_t(layout.colorCount) * 4);
        written += size_t(layout.colorCount) * 4;
    }
    return written;
}

// Pixels of 32 bits are laid out as 24: a width of 5 takes 15 bytes, padded to 16. On failure
// *layout is untouched.
int DibCopyLayoutOf(int width, int height, int bits, DibCopyLayout *layout)
{
    if ((bits != 32 && bits != 8) || width < 1 || height < 1)
        return 1;
    DibCopyLayout l;
    l.bitCount = bits == 32 ? 24 : 8;
    uint64_t rowBytes = bits == 32 ? (3 * uint64_t(width) + 3) / 4 * 4 : (uint64_t(width) + 3) / 4 * 4;
    uint64_t pixelOffset = bits == 32 ? DIB_HEADER_BYTES : DIB_HEADER_BYTES + DIB_TABLE_BYTES;
    uint64_t blockBytes = pixelOffset + rowBytes * uint64_t(height);
    // Even the largest int sides stay below 64 bits here, so the comparison sees the true size.
    if (blockBytes > INT32_MAX)
        return 1;
    l.rowBytes = static_cast<size_t>(rowBytes);
    l.pixelOffset = static_cast<size_t>(pixelOffset);
    l.blockBytes = static_cast<size_t>(blockBytes);
    *layout = l;
    return 0;
}

// Expects the layout's bitCount, 24 or 8, not the source depth. The zeroed fields mean
// uncompressed and a full colour table, which the caller must supply at 8 bits.
void WriteDibCopyHeader(unsigned char *out, int width, int height, int bitCount)
{
    std::memset(out, 0, DIB_HEADER_BYTES);
    WriteU32(out, DIB_HEADER_BYTES);
    WriteU32(out + 4, static_cast<uint32_t>(width));
    WriteU32(out + 8, static_cast<uint32_t>(height));
    WriteU16(out + 12, 1);
    WriteU16(out + 14, static_cast<uint16_t>(bitCount));
}
