// The declared size and the plain malformations of an image file's header,
// read from its bytes before the platform codec sees them.  Platform-free.
#include "image/fileheader.h"

#include <cstring>

namespace {

// A bounded view of the file through its source, a block at a time: every
// read is inside size (callers ask Has first); a block that cannot be read
// reads as zeros and marks the view failed.
struct Bytes {
    const ImageFileSource *source;
    size_t size;
    mutable unsigned char block[4096];
    mutable size_t blockAt = 0, blockLength = 0;
    mutable bool failed = false;

    Bytes(const ImageFileSource *s, size_t n) : source(s), size(n) {}
    bool Has(size_t at, size_t count) const { return at <= size && count <= size - at; }
    unsigned U8(size_t at) const
    {
        if (at < blockAt || at - blockAt >= blockLength) Fetch(at);
        return block[at - blockAt];
    }
    unsigned Le16(size_t at) const { return U8(at) | U8(at + 1) << 8; }
    unsigned Be16(size_t at) const { return U8(at) << 8 | U8(at + 1); }
    unsigned long Le32(size_t at) const { return (unsigned long)Le16(at) | (unsigned long)Le16(at + 2) << 16; }
    unsigned long Be32(size_t at) const { return (unsigned long)Be16(at) << 16 | (unsigned long)Be16(at + 2); }
    bool Matches(size_t at, const char *text, size_t length) const
    {
        if (!Has(at, length)) return false;
        for (size_t i = 0; i < length; ++i)
            if (U8(at + i) != (unsigned char)text[i]) return false;
        return true;
    }
    bool Starts(const char *signature, size_t length) const { return Matches(0, signature, length); }
    void Fetch(size_t at) const
    {
        blockAt = at - at % sizeof block;
        blockLength = size - blockAt < sizeof block ? size - blockAt : sizeof block;
        if (!source->read(source->context, blockAt, block, blockLength)) {
            std::memset(block, 0, sizeof block);
            failed = true;
        }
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

const ImageFileVerdict ACCEPTED = IMAGE_FILE_ACCEPTED, MALFORMED = IMAGE_FILE_MALFORMED,
                       TRUNCATED = IMAGE_FILE_TRUNCATED, TOO_MANY_PIXELS = IMAGE_FILE_TOO_MANY_PIXELS;

// Sizes and layout of a BMP: its header must be possible and the pixels it
// declares all in the file.
ImageFileVerdict CheckBmp(const Bytes &b, ImageFileCheck *c)
{
    const size_t fileHeader = 14;
    if (!b.Has(fileHeader, 4)) return TRUNCATED;
    unsigned long infoSize = b.Le32(fileHeader);
    unsigned long offset = b.Le32(10);
    unsigned bitCount;
    unsigned long compression = 0;
    if (infoSize == 12) {
        if (!b.Has(fileHeader, 12)) return TRUNCATED;
        c->width = b.Le16(18);
        c->height = b.Le16(20);
        bitCount = b.Le16(24);
    } else if (infoSize >= 40 && infoSize <= 124) {
        if (!b.Has(fileHeader, infoSize)) return TRUNCATED;
        c->width = Signed32(b.Le32(18));
        c->height = Signed32(b.Le32(22));
        bitCount = b.Le16(28);
        compression = b.Le32(30);
    } else {
        return MALFORMED;
    }
    long long rows = c->height < 0 ? -c->height : c->height;
    if (c->width <= 0 || rows == 0 || c->height == -0x80000000ll) return MALFORMED;
    c->height = rows;
    bool plain = compression == 0 || compression == 3;   // BI_RGB, BI_BITFIELDS
    switch (bitCount) {
    case 1: case 24: if (compression != 0) return MALFORMED; break;
    case 4: if (compression != 0 && compression != 2) return MALFORMED; break;   // BI_RLE4
    case 8: if (compression != 0 && compression != 1) return MALFORMED; break;   // BI_RLE8
    case 16: case 32: if (!plain) return MALFORMED; break;
    default: return MALFORMED;
    }
    if (offset < fileHeader + infoSize) return MALFORMED;
    if (offset >= b.size) return TRUNCATED;
    if (plain) {
        unsigned long long stride = ((unsigned long long)c->width * bitCount + 31) / 32 * 4;
        if (stride * (unsigned long long)rows > b.size - offset) return TRUNCATED;
    }
    return ACCEPTED;
}

// The size in the header chunk; every chunk up to IEND must be whole.
ImageFileVerdict CheckPng(const Bytes &b, ImageFileCheck *c)
{
    if (!b.Has(8, 8 + 13)) return TRUNCATED;
    if (!b.Matches(12, "IHDR", 4)) return MALFORMED;
    c->width = (long long)b.Be32(16);
    c->height = (long long)b.Be32(20);
    size_t at = 8;
    while (at != b.size) {
        if (!b.Has(at, 8)) return TRUNCATED;
        unsigned long length = b.Be32(at);
        bool last = b.Matches(at + 4, "IEND", 4);
        if (length > 0x7FFFFFFFul || !b.Has(at + 8, (size_t)length) || !b.Has(at + 8 + length, 4)) return TRUNCATED;
        at += 12 + (size_t)length;
        if (last) break;
    }
    return ACCEPTED;
}

// Skips GIF data sub-blocks from at; the position after the terminator, or
// 0 when the file ends first.
size_t SkipGifSubBlocks(const Bytes &b, size_t at)
{
    while (b.Has(at, 1)) {
        unsigned length = b.U8(at);
        at += 1 + length;
        if (length == 0) return b.Has(at, 0) ? at : 0;
    }
    return 0;
}

// Calls frame(at) for the image descriptor at each frame of a GIF, in file
// order, until it returns false or the trailer comes; ACCEPTED when the
// blocks end cleanly (with or without the trailer), TRUNCATED when one is
// cut, MALFORMED on an unknown block.
template <typename Frame> ImageFileVerdict WalkGifFrames(const Bytes &b, Frame frame)
{
    size_t at = 13;
    if ((b.U8(10) & 0x80) != 0) at += 3 * ((size_t)2 << (b.U8(10) & 7));
    while (at < b.size) {
        unsigned block = b.U8(at);
        if (block == 0x3B) return ACCEPTED;
        if (block == 0x21) {
            if (!b.Has(at, 2)) return TRUNCATED;
            at = SkipGifSubBlocks(b, at + 2);
        } else if (block == 0x2C) {
            if (!b.Has(at, 11)) return TRUNCATED;
            if (!frame(at)) return ACCEPTED;
            unsigned packed = b.U8(at + 9);
            at += 10;
            if ((packed & 0x80) != 0) at += 3 * ((size_t)2 << (packed & 7));
            at = b.Has(at, 1) ? SkipGifSubBlocks(b, at + 1) : 0;   // after the code size
        } else {
            return MALFORMED;
        }
        if (at == 0) return TRUNCATED;
    }
    return at == b.size ? ACCEPTED : TRUNCATED;
}

// The logical screen's size; every frame inside it and within the limit.
ImageFileVerdict CheckGif(const Bytes &b, ImageFileCheck *c, unsigned long long maxPixels)
{
    if (!b.Has(0, 13)) return TRUNCATED;
    c->width = b.Le16(6);
    c->height = b.Le16(8);
    ImageFileVerdict frames = ACCEPTED;
    ImageFileVerdict walked = WalkGifFrames(b, [&](size_t at) {
        unsigned left = b.Le16(at + 1), top = b.Le16(at + 3), width = b.Le16(at + 5), height = b.Le16(at + 7);
        if ((unsigned long long)width * height > maxPixels) {
            c->width = width;
            c->height = height;
            frames = TOO_MANY_PIXELS;
        } else if (left + width > c->width || top + height > c->height) {
            frames = MALFORMED;
        }
        return frames == ACCEPTED;
    });
    return frames != ACCEPTED ? frames : walked;
}

bool IsStartOfFrame(unsigned marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The frame size of the first start-of-frame segment before the scan.
ImageFileVerdict CheckJpeg(const Bytes &b, ImageFileCheck *c)
{
    size_t at = 2;
    for (;;) {
        if (!b.Has(at, 2)) return TRUNCATED;
        if (b.U8(at) != 0xFF) return MALFORMED;
        while (b.Has(at + 1, 1) && b.U8(at + 1) == 0xFF) ++at;   // fill bytes
        if (!b.Has(at, 2)) return TRUNCATED;
        unsigned marker = b.U8(at + 1);
        at += 2;
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) continue;   // no length
        if (marker == 0xDA || marker == 0xD9) return MALFORMED;   // scan or end before any frame
        if (!b.Has(at, 2)) return TRUNCATED;
        unsigned length = b.Be16(at);
        if (length < 2) return MALFORMED;
        if (IsStartOfFrame(marker)) {
            if (!b.Has(at, 7)) return TRUNCATED;
            c->height = b.Be16(at + 3);
            c->width = b.Be16(at + 5);
            return ACCEPTED;
        }
        at += length;
    }
}

// One TIFF directory entry: its type, count and where its values are.
struct TiffEntry {
    unsigned type;
    unsigned long long count;
    size_t values;
};

// Whether every strip (or tile) of the first directory lies inside the file:
// offsets and byte counts in entries of SHORT or LONG values.
ImageFileVerdict CheckTiffData(const Bytes &b, bool big, const TiffEntry &offsets, const TiffEntry &counts)
{
    auto u16 = [&](size_t at) { return big ? b.Be16(at) : b.Le16(at); };
    auto u32 = [&](size_t at) { return big ? b.Be32(at) : b.Le32(at); };
    auto value = [&](const TiffEntry &e, size_t i) -> unsigned long long {
        return e.type == 3 ? u16(e.values + 2 * i) : u32(e.values + 4 * i);
    };
    if (offsets.count != counts.count) return ACCEPTED;   // left to the codec
    for (const TiffEntry *e : {&offsets, &counts}) {
        if (e->type != 3 && e->type != 4) return ACCEPTED;
        unsigned long long bytes = e->count * (e->type == 3 ? 2 : 4);
        if (bytes > b.size || !b.Has(e->values, (size_t)bytes)) return TRUNCATED;
    }
    for (size_t i = 0; i < (size_t)offsets.count; ++i) {
        unsigned long long at = value(offsets, i), length = value(counts, i);
        if (at > b.size || length > b.size - at) return TRUNCATED;
    }
    return ACCEPTED;
}

// ImageWidth and ImageLength of the first directory, and its strips or
// tiles inside the file.
ImageFileVerdict CheckTiff(const Bytes &b, ImageFileCheck *c)
{
    bool big = b.U8(0) == 'M';
    auto u16 = [&](size_t at) { return big ? b.Be16(at) : b.Le16(at); };
    auto u32 = [&](size_t at) { return big ? b.Be32(at) : b.Le32(at); };
    if (!b.Has(4, 4)) return TRUNCATED;
    unsigned long directory = u32(4);
    if (!b.Has(directory, 2)) return TRUNCATED;
    unsigned entries = u16(directory);
    if (!b.Has(directory + 2, (size_t)entries * 12)) return TRUNCATED;
    bool haveWidth = false, haveHeight = false;
    TiffEntry data[4] = {};   // strip offsets and byte counts, tile offsets and byte counts
    for (unsigned i = 0; i < entries; ++i) {
        size_t e = directory + 2 + (size_t)i * 12;
        unsigned tag = u16(e), type = u16(e + 2);
        if (tag == 273 || tag == 279 || tag == 324 || tag == 325) {
            TiffEntry &entry = data[tag == 273 ? 0 : tag == 279 ? 1 : tag == 324 ? 2 : 3];
            entry.type = type;
            entry.count = u32(e + 4);
            entry.values = entry.count * (type == 3 ? 2 : 4) <= 4 ? e + 8 : (size_t)u32(e + 8);
        }
        if (tag != 256 && tag != 257) continue;
        long long value;
        if (type == 3) value = u16(e + 8);         // SHORT
        else if (type == 4) value = (long long)u32(e + 8);   // LONG
        else return MALFORMED;
        if (tag == 256) { c->width = value; haveWidth = true; }
        else { c->height = value; haveHeight = true; }
    }
    if (!haveWidth || !haveHeight) return MALFORMED;
    ImageFileVerdict strips = CheckTiffData(b, big, data[0], data[1]);
    return strips != ACCEPTED ? strips : CheckTiffData(b, big, data[2], data[3]);
}

bool SizeHoldable(const ImageFileCheck &c, unsigned long long maxPixels)
{
    return c.width > 0 && c.height > 0 && c.width <= 0x7FFFFFFF && c.height <= 0x7FFFFFFF &&
           (unsigned long long)c.width * (unsigned long long)c.height <= maxPixels;
}

// True when some frame of the GIF would be drawn without any colour table.
bool GifHasFrameWithoutColours(const Bytes &b)
{
    if (!b.Has(0, 13) || (b.U8(10) & 0x80) != 0) return false;   // a global table covers every frame
    bool without = false;
    ImageFileVerdict walked = WalkGifFrames(b, [&](size_t at) {
        without = (b.U8(at + 9) & 0x80) == 0;
        return !without;
    });
    return without || walked == TRUNCATED;   // a frame may be there; be safe
}

bool ReadFromMemory(void *context, unsigned long long at, unsigned char *out, size_t count)
{
    std::memcpy(out, static_cast<const unsigned char *>(context) + at, count);
    return true;
}

} // namespace

ImageFileCheck CheckImageSource(const ImageFileSource &source, unsigned long long maxBytes,
                                unsigned long long maxPixels)
{
    ImageFileCheck c = {IMAGE_FILE_OTHER, 0, 0, false, IMAGE_FILE_MALFORMED};
    if (source.size == 0) return c;
    if (source.size > maxBytes || source.size > (size_t)-1 / 2) {
        c.verdict = IMAGE_FILE_TOO_MANY_BYTES;
        return c;
    }
    Bytes b(&source, (size_t)source.size);
    c.kind = KindOf(b);
    ImageFileVerdict verdict = ACCEPTED;
    switch (c.kind) {
    case IMAGE_FILE_OTHER: break;
    case IMAGE_FILE_BMP: verdict = CheckBmp(b, &c); break;
    case IMAGE_FILE_JPEG: verdict = CheckJpeg(b, &c); break;
    case IMAGE_FILE_GIF: verdict = CheckGif(b, &c, maxPixels); break;
    case IMAGE_FILE_PNG: verdict = CheckPng(b, &c); break;
    case IMAGE_FILE_TIFF: verdict = CheckTiff(b, &c); break;
    }
    if (verdict == ACCEPTED && c.kind != IMAGE_FILE_OTHER && !SizeHoldable(c, maxPixels))
        verdict = c.width > 0 && c.height > 0 ? TOO_MANY_PIXELS : MALFORMED;
    if (b.failed) verdict = MALFORMED;
    c.verdict = verdict;
    c.accepted = verdict == ACCEPTED;
    return c;
}

ImageFileCheck CheckImageFile(const unsigned char *bytes, size_t size)
{
    ImageFileSource source = {const_cast<unsigned char *>(bytes), bytes != nullptr ? size : 0, ReadFromMemory};
    return CheckImageSource(source, IMAGE_FILE_MAX_BYTES, IMAGE_FILE_MAX_PIXELS);
}

bool ImageSourceNeedsMending(const ImageFileSource &source)
{
    if (source.size == 0 || source.size > (size_t)-1 / 2) return false;
    Bytes b(&source, (size_t)source.size);
    return KindOf(b) == IMAGE_FILE_GIF && GifHasFrameWithoutColours(b) && !b.failed;
}

bool MendImageFile(std::vector<unsigned char> &bytes)
{
    ImageFileSource source = {bytes.data(), bytes.size(), ReadFromMemory};
    if (!ImageSourceNeedsMending(source)) return false;
    unsigned char table[256 * 3];
    for (int i = 0; i < 256; ++i) table[3 * i] = table[3 * i + 1] = table[3 * i + 2] = (unsigned char)i;
    bytes[10] = (unsigned char)(bytes[10] | 0x80 | 0x07);   // a global table of 256 entries
    bytes.insert(bytes.begin() + 13, table, table + sizeof table);
    return true;
}
