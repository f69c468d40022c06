// BMP rows: 1, 4 and 8 bits through the colour table, 16 and 32 bits
// through bit fields (5-5-5 and x-8-8-8 by default), 24 bits; rows top-down
// or bottom-up, each read where it lies.  As the codec draws them, an alpha
// field is not read (every pixel opaque) and the green of 5-5-5 pixels is
// widened with its bits 3 to 1 below it.  Run-length and embedded JPEG or
// PNG pictures are left to the codec.
#include "composer/console/readers/readerformats.h"

#include <cstdlib>
#include <cstring>

namespace {

// Decodes uncompressed BMP pictures one row at a time into opaque pixel words. Opening checks the
// header once and keeps in BmpState where the rows lie, how long they are and how pixels become
// colours, either a palette or three bit fields. Each row read then seeks straight to its place,
// so rows may be asked for in any order, and all of them share the one row buffer. The header
// checks keep the row reader within the file and the palette, so a new bit depth or layout has to
// be admitted in both places.
enum { BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3, BI_ALPHABITFIELDS = 6 };

// One channel of a bit-field pixel: where it lies and how wide it is.
struct Field {
    // A zero mask means the channel is absent and reads as 0.
    uint32_t mask;
    int shift, bits;
};

struct BmpState {
    long long offset;       // the first row in the file
    // Bytes from one file row to the next, padding included; also the size of the row buffer.
    unsigned long long stride;
    int bottomUp;
    int bitCount;
    Field fields[3];        // red, green, blue
    int green555;           // the 5-5-5 layout, whose green the codec widens its own way
    uint32_t palette[256];
    int paletteCount;
    unsigned char *row;
};

Field FieldOf(uint32_t mask)
{
    Field f = {mask, 0, 0};
    // Without this return the search for the lowest set bit would never end. For 0x07E0 it stops
    // at shift 5, and the run counted after it is 6 bits.
    if (!mask) return f;
    while (!(mask >> f.shift & 1)) ++f.shift;
    while (f.shift + f.bits < 32 && (mask >> (f.shift + f.bits) & 1)) ++f.bits;
    return f;
}

// A channel's value widened or cut to 8 bits: its bits repeated below
// themselves (five bits abcde give abcdeabc).
unsigned Channel(uint32_t pixel, const Field &f)
{
    if (f.bits == 0) return 0;
    const uint32_t v = (pixel & f.mask) >> f.shift;
    // Wider channels keep their top 8 bits; ten bits lose the lowest two.
    if (f.bits >= 8) return v >> (f.bits - 8);
    unsigned out = 0;
    int filled = 0;
    // For the five bits 10110 (22) two rounds give ten bits, 1011010110, and dropping the lowest
    // two leaves 10110101 (181). A one-bit channel repeats eight times, giving 0 or 255.
    for (; filled < 8; filled += f.bits) out = out << f.bits | v;
    return out >> (filled - 8);
}

int ClaimsBmp(const unsigned char *head, size_t bytes) { return bytes >= 2 && head[0] == 'B' && head[1] == 'M'; }

// Masks a contiguous run of bits each, or not a bit-field layout we take.
int FieldsUsable(const BmpState &s)
{
    for (int i = 0; i < 3; ++i) {
        const Field &f = s.fields[i];
        // FieldOf stops at the first gap, so a mask with more bits above it fails the comparison:
        // 0x0F0F gives 4 bits, yet the mask is not 0x0F. A full 32-bit run is let through first,
        // because 1u << 32 is undefined.
        if (f.mask && (f.bits == 0 || (f.bits < 32 && (f.mask >> f.shift) != ((1u << f.bits) - 1)))) return 0;
        if (f.mask && (f.shift + f.bits > s.bitCount)) return 0;
    }
    // Single channels may be missing, but not all three.
    return s.fields[0].mask || s.fields[1].mask || s.fields[2].mask;
}

int ReadBmpHeader(RowReader *r, BmpState *s, ReaderOutcome *o)
{
    // Room for the file header, the largest info header taken and the masks; zeroed, so bytes a
    // short file lacks read as 0.
    unsigned char h[14 + 124 + 16] = {};
    // Eighteen bytes reach just past the info header's size field, which decides how much more to
    // read.
    if (!ReadFileAt(r, 0, h, 18)) return Refuse(o, READER_TRUNCATED, "it ends inside its header");
    const uint32_t infoSize = Le32At(h + 14);
    const int core = infoSize == 12;
    if (!core && (infoSize < 40 || infoSize > 124)) return Refuse(o, READER_MALFORMED, "a header of %u bytes", infoSize);
    const int bitfieldsAfter = infoSize == 40 ? 16 : 0;   // masks after a 40-byte header
    const size_t headerBytes = 14 + infoSize + bitfieldsAfter;
    // The masks' 16 bytes are asked for before it is known whether there are any, so the read is
    // cut to the file's size; only the header itself must be complete.
    if (!ReadFileAt(r, 0, h, headerBytes < (size_t)r->fileBytes ? headerBytes : (size_t)r->fileBytes) ||
        (long long)(14 + infoSize) > r->fileBytes)
        return Refuse(o, READER_TRUNCATED, "it ends inside its header");
    long long width, height;
    uint32_t compression = BI_RGB, colorsUsed = 0;
    if (core) {
        width = Le16At(h + 18);
        height = Le16At(h + 20);
        s->bitCount = (int)Le16At(h + 24);
    } else {
        width = (int32_t)Le32At(h + 18);
        height = (int32_t)Le32At(h + 22);
        s->bitCount = (int)Le16At(h + 28);
        compression = Le32At(h + 30);
        colorsUsed = Le32At(h + 46);
    }
    if (compression != BI_RGB && compression != BI_BITFIELDS && compression != BI_ALPHABITFIELDS)
        return Refuse(o, READER_UNSUPPORTED, "compression %u is not read here", compression);
    const int b = s->bitCount;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return Refuse(o, READER_MALFORMED, "%d bits a pixel", b);
    if (compression != BI_RGB && b != 16 && b != 32)
        return Refuse(o, READER_MALFORMED, "bit fields in a picture of %d bits a pixel", b);
    // The lowest 32-bit height is refused because its negation does not fit an int.
    if (width <= 0 || height == 0 || height == -0x80000000LL || width > 0x7FFFFFFF)
        return Refuse(o, READER_MALFORMED, "its size is %lld x %lld", width, height);
    s->bottomUp = height > 0;
    r->width = (int)width;
    r->height = (int)(height < 0 ? -height : height);
    s->offset = Le32At(h + 10);
    // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, which (72 + 31) / 32
    // * 4 turns into 12 bytes.
    s->stride = ((unsigned long long)width * b + 31) / 32 * 4;
    if (s->offset < (long long)(14 + infoSize)) return Refuse(o, READER_MALFORMED, "its pixels start inside its header");
    // The offset is tested first so that the subtraction stays positive. The product fits 64 bits:
    // a stride is below 2^33 and a height below 2^31.
    if (s->offset >= r->fileBytes || s->stride * (unsigned long long)r->height > (unsigned long long)(r->fileBytes - s->offset))
        return Refuse(o, READER_TRUNCATED, "it ends before the %d rows its header declares", r->height);
    if (b == 16 || b == 32) {
        uint32_t masks[3] = {0, 0, 0};
        if (compression == BI_RGB) {
            const uint32_t plain16[3] = {0x7C00, 0x03E0, 0x001F}, plain32[3] = {0xFF0000, 0xFF00, 0xFF};
            std::memcpy(masks, b == 16 ? plain16 : plain32, sizeof masks);
        } else {
            // The three masks fill bytes 54 to 65, so pixels starting earlier would overlap them.
            if (s->offset < 54 + 12) return Refuse(o, READER_MALFORMED, "its bit fields are missing");
            for (int i = 0; i < 3; ++i) masks[i] = Le32At(h + 54 + 4 * i);
        }
        for (int i = 0; i < 3; ++i) s->fields[i] = FieldOf(masks[i]);
        // Judged by the masks alone, so a file that spells out the 5-5-5 layout is drawn like one
        // that relies on the default.
        s->green555 = masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F;
        if (!FieldsUsable(*s)) return Refuse(o, READER_UNSUPPORTED, "bit fields of these masks are not read here");
    }
    if (b <= 8) {
        const long long at = 14 + infoSize;
        const int entryBytes = core ? 3 : 4;
        const long long room = (s->offset - at) / entryBytes;
        long long count = colorsUsed && colorsUsed < (1u << b) ? colorsUsed : 1 << b;
        // The table cannot run into the pixels: 4-bit pixels starting 40 bytes after the header
        // leave room for 10 entries, not 16. With at most 256 entries the local table also
        // suffices.
        if (count > room) count = room;
        unsigned char table[256 * 4];
        if (!ReadFileAt(r, at, table, (size_t)(count * entryBytes)))
            return Refuse(o, READER_TRUNCATED, "it ends inside its colour table");
        // Indices past the table draw as nothing, as the codec draws them.
        for (int i = 0; i < 256; ++i) s->palette[i] = 0;
        for (int i = 0; i < count; ++i) {
            const unsigned char *e = table + i * entryBytes;
            // Entries are stored blue, green, red; the fourth byte, absent after a 12-byte header,
            // is ignored.
            s->palette[i] = OpaqueWord(e[2], e[1], e[0]);
        }
        s->paletteCount = (int)count;
    }
    return READER_OK;
}

int OpenBmp(RowReader *r, ReaderOutcome *o)
{
    BmpState *s = static_cast<BmpState *>(std::calloc(1, sizeof(BmpState)));
    if (!s) return Refuse(o, READER_TOO_LARGE, "no memory to open it");
    // Attached before anything else can fail, so CloseBmp can free the state after a refused
    // header too.
    r->state = s;
    const int verdict = ReadBmpHeader(r, s, o);
    if (verdict != READER_OK) return verdict;
    s->row = static_cast<unsigned char *>(AllocateRows(r, s->stride, o));
    return s->row ? READER_OK : READER_TOO_LARGE;
}

uint32_t BitFieldWord(const BmpState &s, uint32_t pixel)
{
    const unsigned red = Channel(pixel, s.fields[0]), blue = Channel(pixel, s.fields[2]);
    if (s.green555) {
        // Green 22 (10110) becomes 176 | 3 = 179 here, where Channel would give 181.
        const unsigned g = pixel >> 5 & 31;
        return OpaqueWord(red, g << 3 | (g >> 1 & 7), blue);
    }
    return OpaqueWord(red, Channel(pixel, s.fields[1]), blue);
}

int ReadBmpRow(RowReader *r, int y, unsigned *out, ReaderOutcome *o)
{
    BmpState &s = *static_cast<BmpState *>(r->state);
    // In a bottom-up file of 10 rows, row 0 of the picture is file row 9.
    const long long fileRow = s.bottomUp ? (long long)r->height - 1 - y : y;
    if (!ReadFileAt(r, s.offset + fileRow * (long long)s.stride, s.row, (size_t)s.stride))
        return Refuse(o, READER_TRUNCATED, "it cannot be read at row %d", y), 1;
    const unsigned char *p = s.row;
    const int w = r->width;
    switch (s.bitCount) {
    case 1: case 4: case 8: {
        const int bits = s.bitCount, perByte = 8 / bits, mask = (1 << bits) - 1;
        for (int x = 0; x < w; ++x) {
            // The leftmost pixel sits in the highest bits: with 4 bits a pixel the shifts run 4,
            // 0, with 1 bit 7 down to 0, and with 8 bits the shift stays 0.
            const int shift = 8 - bits * (x % perByte + 1);
            out[x] = s.palette[p[x / perByte] >> shift & mask];
        }
        break;
    }
    case 24:
        for (int x = 0; x < w; ++x, p += 3) out[x] = OpaqueWord(p[2], p[1], p[0]);
        break;
    case 16:
        for (int x = 0; x < w; ++x, p += 2) out[x] = BitFieldWord(s, Le16At(p));
        break;
    // Only 32 bits reach this, as the header check admits no other depth.
    default:
        for (int x = 0; x < w; ++x, p += 4) out[x] = BitFieldWord(s, Le32At(p));
        break;
    }
    return 0;
}

void CloseBmp(RowReader *r)
{
    BmpState *s = static_cast<BmpState *>(r->state);
    // The state began zeroed, so row is null if opening stopped before the buffer was allocated,
    // and free accepts that.
    if (s) std::free(s->row);
    std::free(s);
    r->state = nullptr;
}

} // namespace

const ReaderFormat BmpReaderFormat = {"BMP", ClaimsBmp, OpenBmp, ReadBmpRow, CloseBmp};
