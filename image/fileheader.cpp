// The declared size and the plain malformations of an image file's header,
// read from its bytes before the platform codec sees them.  Platform-free.
#include "image/fileheader.h"

#include <cstring>

namespace {

// A bounded view of the file: every read past the end gives false.
struct Bytes {
    const unsigned char *data;
    size_t size;
    bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
    unsigned U8(size_t at) const { return data[at]; }
    unsigned Le16(size_t at) const { return data[at] | data[at + 1] << 8; }
    unsigned Be16(size_t at) const { return data[at] << 8 | data[at + 1]; }
    unsigned long Le32(size_t at) const
    {
        return (unsigned long)data[at] | (unsigned long)data[at + 1] << 8 | (unsigned long)data[at + 2] << 16 |
               (unsigned long)data[at + 3] << 24;
    }
    unsigned long Be32(size_t at) const
    {
        return (unsigned long)data[at] << 24 | (unsigned long)data[at + 1] << 16 | (unsigned long)data[at + 2] << 8 |
               (unsigned long)data[at + 3];
    }
    bool Starts(const char *signature, size_t length) const
    {
        return Has(0, length) && std::memcmp(data, signature, length) == 0;
    }
};

ImageFileKind KindOf(const Bytes &b)
{
    if (b.Starts("BM", 2)) return IMAGE_FILE_BMP;
    if (b.Starts("\xFF\xD8", 2)) return IMAGE_FILE_JPEG;
    if (b.Starts("GIF87a", 6) || b.Starts("GIF89a", 6)) return IMAGE_FILE_GIF;
    if (b.Starts("\x89PNG\r\n\x1A\n", 8)) return IMAGE_FILE_PNG;
    if (b.Starts("II*\0", 4) || b.Starts("MM\0*", 4)) return IMAGE_FILE_TIFF;
    return IMAGE_FILE_OTHER;
}

// A signed 32-bit field of a BMP header.
long long Signed32(unsigned long v) { return v >= 0x80000000ul ? (long long)v - 0x100000000ll : (long long)v; }

// Sizes and layout of a BMP; false when the header is impossible or the
// pixels it declares are not all in the file.
bool CheckBmp(const Bytes &b, ImageFileCheck *c)
{
    const size_t fileHeader = 14;
    if (!b.Has(fileHeader, 4)) return false;
    unsigned long infoSize = b.Le32(fileHeader);
    unsigned long offset = b.Le32(10);
    unsigned bitCount;
    unsigned long compression = 0;
    if (infoSize == 12) {
        if (!b.Has(fileHeader, 12)) return false;
        c->width = b.Le16(18);
        c->height = b.Le16(20);
        bitCount = b.Le16(24);
    } else if (infoSize >= 40 && infoSize <= 124) {
        if (!b.Has(fileHeader, infoSize)) return false;
        c->width = Signed32(b.Le32(18));
        c->height = Signed32(b.Le32(22));
        bitCount = b.Le16(28);
        compression = b.Le32(30);
    } else {
        return false;
    }
    long long rows = c->height < 0 ? -c->height : c->height;
    if (c->width <= 0 || rows == 0 || c->height == -0x80000000ll) return false;
    c->height = rows;
    bool plain = compression == 0 || compression == 3;   // BI_RGB, BI_BITFIELDS
    switch (bitCount) {
    case 1: case 24: if (compression != 0) return false; break;
    case 4: if (compression != 0 && compression != 2) return false; break;   // BI_RLE4
    case 8: if (compression != 0 && compression != 1) return false; break;   // BI_RLE8
    case 16: case 32: if (!plain) return false; break;
    default: return false;
    }
    if (offset < fileHeader + infoSize || offset >= b.size) return false;
    if (plain) {
        unsigned long long stride = ((unsigned long long)c->width * bitCount + 31) / 32 * 4;
        if (stride * (unsigned long long)rows > b.size - offset) return false;
    }
    return true;
}

bool CheckPng(const Bytes &b, ImageFileCheck *c)
{
    if (!b.Has(8, 8 + 13) || std::memcmp(b.data + 12, "IHDR", 4) != 0) return false;
    c->width = (long long)b.Be32(16);
    c->height = (long long)b.Be32(20);
    return true;
}

bool CheckGif(const Bytes &b, ImageFileCheck *c)
{
    if (!b.Has(0, 13)) return false;
    c->width = b.Le16(6);
    c->height = b.Le16(8);
    return true;
}

bool IsStartOfFrame(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The frame size of the first start-of-frame segment before the scan.
bool CheckJpeg(const Bytes &b, ImageFileCheck *c)
{
    size_t at = 2;
    for (;;) {
        if (!b.Has(at, 2) || b.U8(at) != 0xFF) return false;
        while (b.Has(at + 1, 1) && b.U8(at + 1) == 0xFF) ++at;   // fill bytes
        if (!b.Has(at, 2)) return false;
        unsigned marker = b.U8(at + 1);
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;   // no length
        if (marker == 0xDA || marker == 0xD9) return false;   // scan or end before any frame
        if (!b.Has(at, 2)) return false;
        unsigned length = b.Be16(at);
        if (length < 2) return false;
        if (IsStartOfFrame(marker)) {
            if (!b.Has(at, 7)) return false;
            c->height = b.Be16(at + 3);
            c->width = b.Be16(at + 5);
            return true;
        }
        at += length;
    }
}

// ImageWidth and ImageLength of the first directory.
bool CheckTiff(const Bytes &b, ImageFileCheck *c)
{
    bool big = b.data[0] == 'M';
    auto u16 = [&](size_t at) { return big ? b.Be16(at) : b.Le16(at); };
    auto u32 = [&](size_t at) { return big ? b.Be32(at) : b.Le32(at); };
    if (!b.Has(4, 4)) return false;
    unsigned long directory = u32(4);
    if (!b.Has(directory, 2)) return false;
    unsigned entries = u16(directory);
    if (!b.Has(directory + 2, (size_t)entries * 12)) return false;
    bool haveWidth = false, haveHeight = false;
    for (unsigned i = 0; i < entries; ++i) {
        size_t e = directory + 2 + (size_t)i * 12;
        unsigned tag = u16(e), type = u16(e + 2);
        if (tag != 256 && tag != 257) continue;
        long long value;
        if (type == 3) value = u16(e + 8);         // SHORT
        else if (type == 4) value = (long long)u32(e + 8);   // LONG
        else return false;
        if (tag == 256) { c->width = value; haveWidth = true; }
        else { c->height = value; haveHeight = true; }
    }
    return haveWidth && haveHeight;
}

bool SizeHoldable(const ImageFileCheck &c)
{
    return c.width > 0 && c.height > 0 && c.width <= 0x7FFFFFFF && c.height <= 0x7FFFFFFF &&
           (unsigned long long)c.width * (unsigned long long)c.height <= IMAGE_FILE_MAX_PIXELS;
}

// Skips GIF data sub-blocks from at; the position after the terminator, or
// 0 when the file ends first.
size_t SkipGifSubBlocks(const Bytes &b, size_t at)
{
    while (b.Has(at, 1)) {
        unsigned length = b.U8(at);
        at += 1 + length;
        if (length == 0) return at;
    }
    return 0;
}

// True when some frame of the GIF would be drawn without any colour table.
bool GifHasFrameWithoutColours(const Bytes &b)
{
    if (!b.Has(0, 13) || (b.U8(10) & 0x80) != 0) return false;   // a global table covers every frame
    size_t at = 13;
    while (b.Has(at, 1)) {
        unsigned block = b.U8(at);
        if (block == 0x3B) return false;
        if (block == 0x21) {
            if (!b.Has(at, 2)) return false;
            at = SkipGifSubBlocks(b, at + 2);
        } else if (block == 0x2C) {
            if (!b.Has(at, 10)) return true;   // a frame is there; be safe
            unsigned packed = b.U8(at + 9);
            if ((packed & 0x80) == 0) return true;
            at += 10 + 3 * ((size_t)2 << (packed & 7));
            at = SkipGifSubBlocks(b, at + 1);
        } else {
            return false;
        }
        if (at == 0) return false;
    }
    return false;
}

} // namespace

ImageFileCheck CheckImageFile(const unsigned char *bytes, size_t size)
{
    ImageFileCheck c = {IMAGE_FILE_OTHER, 0, 0, false};
    if (bytes == nullptr || size == 0 || size > IMAGE_FILE_MAX_BYTES) return c;
    Bytes b = {bytes, size};
    c.kind = KindOf(b);
    bool readable = false;
    switch (c.kind) {
    case IMAGE_FILE_OTHER: c.accepted = true; return c;
    case IMAGE_FILE_BMP: readable = CheckBmp(b, &c); break;
    case IMAGE_FILE_JPEG: readable = CheckJpeg(b, &c); break;
    case IMAGE_FILE_GIF: readable = CheckGif(b, &c); break;
    case IMAGE_FILE_PNG: readable = CheckPng(b, &c); break;
    case IMAGE_FILE_TIFF: readable = CheckTiff(b, &c); break;
    }
    c.accepted = readable && SizeHoldable(c);
    return c;
}

bool MendImageFile(std::vector<unsigned char> &bytes)
{
    Bytes b = {bytes.data(), bytes.size()};
    if (KindOf(b) != IMAGE_FILE_GIF || !GifHasFrameWithoutColours(b)) return false;
    unsigned char table[256 * 3];
    for (int i = 0; i < 256; ++i) table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = (unsigned char)i;
    bytes[10] = (unsigned char)(bytes[10] | 0x80 | 0x07);   // a global table of 256 entries
    bytes.insert(bytes.begin() + 13, table, table + sizeof table);
    return true;
}
