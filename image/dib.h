// Layout of device-independent bitmap blocks as the clipboard carries them
// (CF_DIB: a header, an optional colour table or colour masks, the pixel
// rows).  Platform-free: the Win32 side hands in the bytes of a block and
// gets back where its parts are, or writes the blocks it copies.
#ifndef ZUL_IMAGE_DIB_H
#define ZUL_IMAGE_DIB_H

#include <cstddef>
#include <cstdint>

enum {
    DIB_HEADER_BYTES = 40,   // the 40-byte info header
    DIB_TABLE_BYTES = 1024,  // 256 colour-table entries of 4 bytes
    DIB_MAX_SIDE = 32767,    // the largest width or height taken in
    DIB_MAX_PIXELS = 1 << 26 // the largest width x height taken in (256 MB at 32 bits)
};

// Compression codes this reader handles.
enum { DIB_RGB = 0, DIB_BITFIELDS = 3 };

// Why a block was refused; 0 is a block that can be read.
enum {
    DIB_OK = 0,
    DIB_SHORT_HEADER = 1,    // block or header size below 40 bytes, or header past the block
    DIB_BAD_SIZE = 2,        // width or height zero, negative or above the limits
    DIB_BAD_FORMAT = 3,      // planes not 1 or a bit count other than 1, 4, 8, 16, 24, 32
    DIB_BAD_COMPRESSION = 4, // not uncompressed (or colour masks at 16 and 32 bits)
    DIB_BAD_COLOR_COUNT = 5, // more than 256 colour-table entries
    DIB_SHORT_BLOCK = 6      // table, masks or pixels run past the block's end
};

// Where the parts of a readable block are; offsets from the block's start.
struct DibLayout {
    int width, height;       // both positive; rows are stored bottom row first
    int bitCount;            // 1, 4, 8, 16, 24 or 32
    int compression;         // DIB_RGB or DIB_BITFIELDS
    int colorCount;          // colour-table entries (bit counts up to 8), else 0
    size_t colorOffset;      // first colour-table entry (bit counts up to 8)
    size_t maskOffset;       // the three colour masks (DIB_BITFIELDS), else 0
    size_t pixelOffset;      // first byte of the bottom row
    size_t rowBytes;         // bytes of one row, padded to a multiple of 4
    size_t pixelBytes;       // rowBytes x height
};

// Reads the layout of the size bytes at block; every part it reports lies
// inside them.  Returns DIB_OK or the reason for refusing the block (the
// layout is then unspecified).  A colour table holds biClrUsed entries, or
// 2^biBitCount when that is 0; above 8 bits biClrUsed entries of an optional
// table come before the pixels, after the masks.
int ReadDibLayout(const unsigned char *block, size_t size, DibLayout *layout);

// A 40-byte header, then the colour table (bit counts up to 8, colorCount
// entries) or the three masks (DIB_BITFIELDS), rebuilt from a readable block:
// what the platform is handed in place of the block's own header, so that it
// reads nothing the layout did not check.  out holds at least
// DIB_HEADER_BYTES + DIB_TABLE_BYTES bytes; returns the bytes written.
size_t WriteNormalizedDibInfo(const unsigned char *block, const DibLayout &layout, unsigned char *out);

// The block an image is copied into: 24-bit rows for a 32-bit image, 8-bit
// rows and a 256-entry colour table for an 8-bit one.
struct DibCopyLayout {
    int bitCount;            // 24 or 8
    size_t rowBytes;         // (3 x width + 3) or (width + 3), rounded down to a multiple of 4
    size_t pixelOffset;      // 40, or 1064 with the colour table
    size_t blockBytes;       // pixelOffset + rowBytes x height
};

// The copy layout of a bits-deep (32 or 8) width x height image.  0 done;
// 1 bad depth, a side below 1, or a block of 2 GB or more.
int DibCopyLayoutOf(int width, int height, int bits, DibCopyLayout *layout);

// Writes the 40-byte header of a copy (biHeight positive: bottom row first,
// uncompressed, every other field 0) at out.
void WriteDibCopyHeader(unsigned char *out, int width, int height, int bitCount);

#endif
