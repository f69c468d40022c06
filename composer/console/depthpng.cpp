// 16-bit grey PNG out, 8- and 16-bit grey PNG in.
#include "composer/console/depthpng.h"

#include <cmath>
#include <cstring>
#include <new>
#include <zlib.h>

namespace {

// The encoder writes these eight bytes first and the decoder insists on them; chunks begin right
// after, at offset 8.
const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void PutBig32At(unsigned char *at, unsigned v)
{
    at[0] = (unsigned char)(v >> 24);
    at[1] = (unsigned char)(v >> 16);
    at[2] = (unsigned char)(v >> 8);
    at[3] = (unsigned char)v;
}

// The top byte becomes unsigned before its shift: as an int, 0x80 or more shifted by 24 would
// reach the sign bit.
unsigned Big32(const unsigned char *at)
{
    return (unsigned)at[0] << 24 | (unsigned)at[1] << 16 | (unsigned)at[2] << 8 | at[3];
}

// Grows png by 12 + size bytes: length, type, data, CRC. The CRC covers type and data but not the
// length. data must not point into png, since the resize can move its storage.
void AppendChunk(std::vector<unsigned char> *png, const char *type, const unsigned char *data, size_t size)
{
    const size_t at = png->size();
    png->resize(at + 12 + size);
    unsigned char *p = png->data() + at;
    PutBig32At(p, (unsigned)size);
    std::memcpy(p + 4, type, 4);
    if (size) std::memcpy(p + 8, data, size);
    PutBig32At(p + 8 + size, (unsigned)crc32(0L, p + 4, (uInt)(size + 4)));
}

uint16_t SampleOf(float d, long long *clamped)
{
    const double v = std::floor((double)d * 256.0 + 0.5);
    if (v >= 0.0 && v <= 65535.0) return (uint16_t)v;
    ++*clamped;
    return v > 65535.0 ? 65535 : 0;
}

// Picks the neighbour (left a, above b, upper left c) nearest to a + b - c, ties going to a, then
// b. With 10, 20 and 12 the estimate is 18, so b wins, being 2 away.
int Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Undoes the filter of one row in place; 0, or 1 for an unknown filter.
int Unfilter(int type, unsigned char *row, const unsigned char *above, size_t bytes, size_t bpp)
{
    for (size_t i = 0; i < bytes; ++i) {
        // Works left to right because a must already be restored, as must the row above.
        // Neighbours lie a whole sample back, so high bytes pair with high bytes; those outside
        // the picture count as 0.
        const int a = i >= bpp ? row[i - bpp] : 0, b = above ? above[i] : 0, c = above && i >= bpp ? above[i - bpp] : 0;
        switch (type) {
        case 0: break;
        case 1: row[i] = (unsigned char)(row[i] + a); break;
        case 2: row[i] = (unsigned char)(row[i] + b); break;
        case 3: row[i] = (unsigned char)(row[i] + ((a + b) >> 1)); break;
        case 4: row[i] = (unsigned char)(row[i] + Paeth(a, b, c)); break;
        default: return 1;
        }
    }
    return 0;
}

} // namespace

// Returns 0, or 1 with png empty when deflating or an allocation fails.
int EncodeDisparityPng(const DisparityMap &map, std::vector<unsigned char> *png, long long *clamped)
{
    *clamped = 0;
    png->clear();
    const size_t rowBytes = 2 * (size_t)map.width;
    try {
        // Each row filtered by its left neighbour (type 1, byte by byte):
        // disparities change slowly along a row, so the differences deflate
        // well.
        std::vector<unsigned char> raw((rowBytes + 1) * (size_t)map.height);
        for (int y = 0; y < map.height; ++y) {
            unsigned char *row = raw.data() + (size_t)y * (rowBytes + 1);
            row[0] = 1;
            unsigned previous = 0;
            for (int x = 0; x < map.width; ++x) {
                const unsigned v = SampleOf(map.values[(size_t)y * map.width + x], clamped);
                // High and low bytes are subtracted separately modulo 256, without a borrow:
                // 0x01FF followed by 0x0200 gives the bytes 1 and 1.
                row[1 + 2 * x] = (unsigned char)((v >> 8) - (previous >> 8));
                row[2 + 2 * x] = (unsigned char)((v & 0xFF) - (previous & 0xFF));
                previous = v;
            }
        }
        uLongf packedSize = compressBound((uLong)raw.size());
        std::vector<unsigned char> packed(packedSize);
        if (compress2(packed.data(), &packedSize, raw.data(), (uLong)raw.size(), 6) != Z_OK) return 1;
        png->assign(kSignature, kSignature + 8);
        unsigned char ihdr[13] = {};
        PutBig32At(ihdr, (unsigned)map.width);
        PutBig32At(ihdr + 4, (unsigned)map.height);
        ihdr[8] = 16;   // bits per sample; grey, deflate, filters, not interlaced
        AppendChunk(png, "IHDR", ihdr, sizeof ihdr);
        AppendChunk(png, "IDAT", packed.data(), packedSize);
        AppendChunk(png, "IEND", nullptr, 0);
    } catch (const std::bad_alloc &) {
        png->clear();
        return 1;
    }
    return 0;
}

// Walks the chunks, inflates the joined IDAT data, then unfilters rows from the top. width, height
// and maxSample are set only on GREY_PNG_READ; samples may already be resized on a failure.
int DecodeGreyPng(const unsigned char *bytes, size_t size, long long maxPixels, std::vector<uint16_t> *samples,
                  int *width, int *height, int *maxSample)
{
    // 25 is a whole IHDR chunk: 12 bytes of framing and 13 of data. The size test comes first so
    // the header reads stay inside the file.
    if (size < 8 + 25 || std::memcmp(bytes, kSignature, 8) != 0 || std::memcmp(bytes + 12, "IHDR", 4) != 0 ||
        Big32(bytes + 8) != 13)
        return GREY_PNG_OTHER;
    const unsigned char *h = bytes + 16;
    const unsigned w = Big32(h), rows = Big32(h + 4);
    const int depth = h[8], colourType = h[9], interlace = h[12];
    if (colourType != 0 || (depth != 8 && depth != 16) || interlace != 0) return GREY_PNG_OTHER;
    if (w == 0 || rows == 0 || w > 0x7FFFFFFF || rows > 0x7FFFFFFF) return GREY_PNG_BROKEN;
    if ((long long)w * rows > maxPixels) return GREY_PNG_TOO_LARGE;
    const size_t bpp = depth / 8, rowBytes = (size_t)w * bpp;
    try {
        std::vector<unsigned char> packed;
        for (size_t at = 8; at + 12 <= size;) {
            const size_t length = Big32(bytes + at);
            // The loop condition keeps size - at - 12 from wrapping below zero.
            if (length > size - at - 12) return GREY_PNG_BROKEN;
            const unsigned char *type = bytes + at + 4;
            if (std::memcmp(type, "IDAT", 4) == 0) packed.insert(packed.end(), type + 4, type + 4 + length);
            if (std::memcmp(type, "IEND", 4) == 0) break;
            at += 12 + length;
        }
        // Deflate packs at most 1032 bytes into one: a file whose rows
        // could not fit in its data is refused before they are made room for.
        const unsigned long long rawBytes = (unsigned long long)(rowBytes + 1) * rows;
        if (rawBytes > 1032ULL * packed.size() + 64) return GREY_PNG_BROKEN;
        std::vector<unsigned char> raw((size_t)rawBytes);
        uLongf rawSize = (uLongf)raw.size();
        // Without IDAT data a tiny picture still passes the ratio test through its 64 spare bytes,
        // hence the empty check. A stream that ends early can inflate successfully, so the length
        // is compared too.
        if (packed.empty() || uncompress(raw.data(), &rawSize, packed.data(), (uLong)packed.size()) != Z_OK ||
            rawSize != raw.size())
            return GREY_PNG_BROKEN;
        samples->resize((size_t)w * rows);
        for (unsigned y = 0; y < rows; ++y) {
            unsigned char *row = raw.data() + (size_t)y * (rowBytes + 1);
            // row - rowBytes skips the previous row's filter byte and lands on its first data
            // byte.
            const unsigned char *above = y > 0 ? row - rowBytes : nullptr;
            if (Unfilter(row[0], row + 1, above, rowBytes, bpp) != 0) return GREY_PNG_BROKEN;
            uint16_t *out = samples->data() + (size_t)y * w;
            // 8-bit samples keep their 0..255 range; maxSample tells the caller the scale.
            for (unsigned x = 0; x < w; ++x)
                out[x] = bpp == 2 ? (uint16_t)(row[1 + 2 * x] << 8 | row[2 + 2 * x]) : row[1 + x];
        }
    } catch (const std::bad_alloc &) {
        return GREY_PNG_TOO_LARGE;
    }
    *width = (int)w;
    *height = (int)rows;
    *maxSample = depth == 16 ? 65535 : 255;
    return GREY_PNG_READ;
}
