// TIFF rows, classic and BigTIFF, of the first page: strips or tiles, none,
// PackBits, LZW or deflate, with or without the horizontal predictor; 8-
// or 16-bit samples of grey, RGB and palette pictures, with an alpha
// sample or none.  Other layouts (JPEG or fax compression, CMYK, planes,
// fewer bits) are left to the codec.
#include "composer/console/readers/readerformats.h"
#include "composer/console/readers/tiffdecode.h"

#include <cstdlib>
#include <cstring>

namespace {

// Turns a TIFF's first directory into a fixed pixel layout, then produces rows from it. OpenTiff
// runs ReadDirectory, which collects the tags, then LayoutOf, which checks them and fills
// TiffState, and only then creates the decoder and the row buffer. ReadTiffRow fetches data
// through StripRow or TileBand, which find their block with BlockOf and decode it with
// DecodeBytes. The predictor has to be undone before TiffRowToWords converts samples to words.
enum { MIN_IS_WHITE = 0, MIN_IS_BLACK = 1, PHOTO_RGB = 2, PHOTO_PALETTE = 3 };
enum { ALPHA_NONE, ALPHA_ASSOCIATED, ALPHA_UNASSOCIATED };

// Lives in RowReader's state from OpenTiff to CloseTiff and owns the decoder's memory and row. The
// block tables stay in the file: only their position and type are kept, and BlockOf reads an entry
// when a block is started.
struct TiffState {
    int big, bigEndian;
    int bits, samples, photometric, compression, predictor, alpha;
    int tiled;
    long long blockWidth, blockHeight;   // a tile, or a strip (the width and its rows)
    long long blocksAcross, blockCount;
    long long offsetsAt, countsAt;       // the offset and byte-count arrays in the file
    int offsetsType, countsType;
    size_t pixelBytes, rowBytes, blockRowBytes;
    uint32_t palette[256];
    StripDecoder decoder;
    long long block;                     // strips: the one being decoded, rows of it done
    long long blockRowsDone;
    unsigned char *row;                  // strips: one row; tiles: a row of tiles
    long long bandTop;                   // tiles: the first row the band holds (-1 none)
};

int ClaimsTiff(const unsigned char *head, size_t bytes)
{
    if (bytes < 4) return 0;
    // The byte order mark decides where the low byte of the version lies: 42, 0 after II and 0, 42
    // after MM. 43 marks BigTIFF.
    return (head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
           (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43));
}

unsigned long long Field(const TiffState &s, const unsigned char *p, int bytes)
{
    unsigned long long v = 0;
    // Takes the bytes from least to most significant. 01 02 is 258 in a big-endian file and 513 in
    // a little-endian one. Up to 8 bytes fit the result.
    for (int i = 0; i < bytes; ++i) v |= (unsigned long long)p[s.bigEndian ? bytes - 1 - i : i] << (8 * i);
    return v;
}

int TypeBytes(int type)
{
    switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: case 16: case 17: case 18: return 8;
    // An unknown type has size 0, which makes ValueAt fail instead of reading a value of guessed
    // width.
    default: return 0;
    }
}

// Value i of an array of `type` at `at`; 0 when it cannot be read.
int ValueAt(RowReader *r, const TiffState &s, long long at, int type, long long i, unsigned long long *value)
{
    const int bytes = TypeBytes(type);
    unsigned char b[8];
    if (bytes == 0 || bytes > 8 || !ReadFileAt(r, at + i * bytes, b, (size_t)bytes)) return 0;
    *value = Field(s, b, bytes);
    return 1;
}

// One directory entry: its tag, type, count and where its values lie.
struct Entry {
    int tag, type;
    unsigned long long count;
    long long valuesAt;
};

int ReadEntry(RowReader *r, const TiffState &s, long long at, Entry *e)
{
    unsigned char b[20];
    // An entry is a 2-byte tag, a 2-byte type, a count and a value field. The last two are 4 bytes
    // each in classic files and 8 in BigTIFF, giving 12 or 20.
    const int size = s.big ? 20 : 12, countBytes = s.big ? 8 : 4;
    if (!ReadFileAt(r, at, b, (size_t)size)) return 0;
    e->tag = (int)Field(s, b, 2);
    e->type = (int)Field(s, b + 2, 2);
    e->count = Field(s, b + 4, countBytes);
    const unsigned long long total = e->count * (unsigned long long)TypeBytes(e->type);
    // Values that fit the value field are stored in it; otherwise the field holds their offset. In
    // a classic file two 2-byte values fill the 4 bytes and lie at at + 8, while three need 6
    // bytes and lie elsewhere. The limit on count stops a huge count, whose product wrapped round
    // to a small total, from passing as inline.
    e->valuesAt = total <= (unsigned long long)countBytes && e->count <= 8 ? at + 4 + countBytes
                                                                             : (long long)Field(s, b + 4 + countBytes, countBytes);
    return 1;
}

// The entries of the first directory that the reader needs.
struct Tags {
    // The numbers hold the first value of each tag. Tags whose further values matter also keep
    // their Entry, so the arrays can be read later with ValueAt.
    unsigned long long width, height, bits, samples, compression, photometric, rowsPerStrip, planar, predictor,
        tileWidth, tileHeight, extra, sampleFormat, fillOrder;
    Entry offsets, counts, colorMap, bitsEntry;
    int hasOffsets, hasCounts, hasColorMap, tiledOffsets;
};

int ReadDirectory(RowReader *r, TiffState *s, Tags *t, ReaderOutcome *o)
{
    unsigned char h[16];
    // A classic header takes 8 bytes and a BigTIFF one 16, so a small classic file must not be
    // refused for lacking the longer header.
    if (!ReadFileAt(r, 0, h, r->fileBytes >= 16 ? 16 : 8)) return Refuse(o, READER_TRUNCATED, "it ends inside its header");
    // The byte order has to be known before the first call of Field, which depends on it.
    s->bigEndian = h[0] == 'M';
    s->big = Field(*s, h + 2, 2) == 43;
    if (s->big && (Field(*s, h + 4, 2) != 8 || r->fileBytes < 16)) return Refuse(o, READER_MALFORMED, "a BigTIFF header of another layout");
    // An offset too large for long long turns negative here, and ReadFileAt refuses negative
    // offsets.
    const long long ifd = (long long)(s->big ? Field(*s, h + 8, 8) : Field(*s, h + 4, 4));
    unsigned char nb[8];
    if (!ReadFileAt(r, ifd, nb, s->big ? 8 : 2)) return Refuse(o, READER_TRUNCATED, "it ends before its first directory");
    const unsigned long long entries = Field(*s, nb, s->big ? 8 : 2);
    const long long entrySize = s->big ? 20 : 12, first = ifd + (s->big ? 8 : 2);
    // Bounds the loop by what the file could hold: 1200 bytes have room for at most 100 classic
    // entries, so a larger count is refused before any entry is read.
    if (entries > (unsigned long long)(r->fileBytes / entrySize)) return Refuse(o, READER_TRUNCATED, "it ends inside its first directory");
    std::memset(t, 0, sizeof *t);
    // These values stand when a tag is absent. Without a rows-per-strip tag the picture is one
    // strip, as the default exceeds any accepted height. The defaults for bits and photometric are
    // values LayoutOf refuses, so a file must state both.
    t->samples = 1;
    t->compression = 1;
    t->rowsPerStrip = 0xFFFFFFFFull;
    t->planar = 1;
    t->predictor = 1;
    t->sampleFormat = 1;
    t->fillOrder = 1;
    t->bits = 1;
    t->photometric = 99;
    for (unsigned long long i = 0; i < entries; ++i) {
        Entry e;
        if (!ReadEntry(r, *s, first + (long long)i * entrySize, &e)) return Refuse(o, READER_TRUNCATED, "it ends inside its first directory");
        unsigned long long v = 0;
        // An entry whose first value cannot be read is passed over and its default stays. The
        // offset and byte-count tags are kept regardless, because BlockOf reads them later and
        // reports the failure itself.
        if (e.count >= 1 && !ValueAt(r, *s, e.valuesAt, e.type, 0, &v) && e.tag != 273 && e.tag != 279 && e.tag != 324 && e.tag != 325)
            continue;
        // If a tag occurs twice the later entry wins. That also holds between strip and tile
        // offsets, where the last one seen sets tiledOffsets.
        switch (e.tag) {
        case 256: t->width = v; break;
        case 257: t->height = v; break;
        case 258: t->bits = v; t->bitsEntry = e; break;
        case 259: t->compression = v; break;
        case 262: t->photometric = v; break;
        case 266: t->fillOrder = v; break;
        case 273: case 324: t->offsets = e; t->hasOffsets = 1; t->tiledOffsets = e.tag == 324; break;
        case 277: t->samples = v; break;
        case 278: t->rowsPerStrip = v; break;
        case 279: case 325: t->counts = e; t->hasCounts = 1; break;
        case 284: t->planar = v; break;
        case 317: t->predictor = v; break;
        case 320: t->colorMap = e; t->hasColorMap = 1; break;
        case 322: t->tileWidth = v; break;
        case 323: t->tileHeight = v; break;
        case 338: t->extra = v; break;
        case 339: t->sampleFormat = v; break;
        default: break;
        }
    }
    return READER_OK;
}

// The layout of the pixels from the tags; READER_OK or the verdict.
int LayoutOf(RowReader *r, TiffState *s, const Tags &t, ReaderOutcome *o)
{
    // Both sizes must fit an int, since RowReader stores them as int; checking before the casts
    // keeps them positive.
    if (t.width == 0 || t.height == 0 || t.width > 0x7FFFFFFF || t.height > 0x7FFFFFFF)
        return Refuse(o, READER_MALFORMED, "its size is %llu x %llu", t.width, t.height);
    r->width = (int)t.width;
    r->height = (int)t.height;
    if (!CompressionTaken((int)t.compression))
        return Refuse(o, READER_UNSUPPORTED, "compression %llu is not read here", t.compression);
    if (t.bits != 8 && t.bits != 16) return Refuse(o, READER_UNSUPPORTED, "%llu bits a sample are not read here", t.bits);
    // The first sample's size is used for the whole pixel, so 8, 8, 16 is refused. Samples for
    // which the tag lists no value are not compared.
    for (unsigned long long i = 1; i < t.samples && i < 8; ++i) {
        unsigned long long b = 0;
        if (ValueAt(r, *s, t.bitsEntry.valuesAt, t.bitsEntry.type, (long long)i, &b) && t.bitsEntry.count > i && b != t.bits)
            return Refuse(o, READER_UNSUPPORTED, "samples of different sizes are not read here");
    }
    if (t.planar != 1) return Refuse(o, READER_UNSUPPORTED, "separate planes are not read here");
    if (t.sampleFormat != 1) return Refuse(o, READER_UNSUPPORTED, "sample format %llu is not read here", t.sampleFormat);
    if (t.predictor != 1 && t.predictor != 2) return Refuse(o, READER_UNSUPPORTED, "predictor %llu is not read here", t.predictor);
    const unsigned long long p = t.photometric;
    const unsigned long long colours = p == PHOTO_RGB ? 3 : 1;
    if (p != MIN_IS_WHITE && p != MIN_IS_BLACK && p != PHOTO_RGB && p != PHOTO_PALETTE)
        return Refuse(o, READER_UNSUPPORTED, "photometric interpretation %llu is not read here", p);
    // Palette pictures must have a single 8-bit sample because the conversion uses each byte of
    // the row directly as an index into the 256 colours.
    if (t.samples < colours || t.samples > 16 || (p == PHOTO_PALETTE && (t.samples != 1 || t.bits != 8)))
        return Refuse(o, READER_UNSUPPORTED, "%llu samples a pixel are not read here", t.samples);
    s->bits = (int)t.bits;
    s->samples = (int)t.samples;
    s->photometric = (int)p;
    s->compression = (int)t.compression;
    s->predictor = (int)t.predictor;
    // An extra sample is alpha, associated or not; the codec takes one of
    // unspecified meaning as unassociated alpha too.
    s->alpha = t.samples > colours ? (t.extra == 1 ? ALPHA_ASSOCIATED : ALPHA_UNASSOCIATED) : ALPHA_NONE;
    // Covers every sample, including extra ones that are not used: four 16-bit samples make 8
    // bytes a pixel.
    s->pixelBytes = (size_t)t.samples * (size_t)(t.bits / 8);
    s->rowBytes = (size_t)t.width * s->pixelBytes;
    if (!t.hasOffsets) return Refuse(o, READER_MALFORMED, "it has no strips");
    s->tiled = t.tiledOffsets;
    if (s->tiled) {
        if (t.tileWidth == 0 || t.tileHeight == 0 || t.tileWidth > 0x7FFFFFFF || t.tileHeight > 0x7FFFFFFF)
            return Refuse(o, READER_MALFORMED, "tiles of %llu x %llu", t.tileWidth, t.tileHeight);
        s->blockWidth = (long long)t.tileWidth;
        s->blockHeight = (long long)t.tileHeight;
    } else {
        s->blockWidth = (long long)t.width;
        // A strip never counts more rows than the picture, so zero or an oversized value means one
        // strip of the full height.
        s->blockHeight = t.rowsPerStrip == 0 || t.rowsPerStrip > t.height ? (long long)t.height : (long long)t.rowsPerStrip;
    }
    // Rounds up so that a partly filled last column counts: a width of 1000 with tiles of 256
    // gives (1000 + 255) / 256 = 4. For strips the result is 1, and the same index arithmetic
    // serves both.
    s->blocksAcross = ((long long)t.width + s->blockWidth - 1) / s->blockWidth;
    const long long down = ((long long)t.height + s->blockHeight - 1) / s->blockHeight;
    s->blockCount = s->blocksAcross * down;
    s->blockRowBytes = (size_t)s->blockWidth * s->pixelBytes;
    // Both tables must cover every block, so that an index below blockCount stays inside them in
    // BlockOf. Surplus entries are ignored.
    if (t.offsets.count < (unsigned long long)s->blockCount || (t.hasCounts && t.counts.count < (unsigned long long)s->blockCount))
        return Refuse(o, READER_MALFORMED, "%llu strips or tiles where %lld are needed", t.offsets.count, s->blockCount);
    s->offsetsAt = t.offsets.valuesAt;
    s->offsetsType = t.offsets.type;
    // -1 stands for a missing byte-count table. Only uncompressed data can do without it, its
    // length following from the layout.
    s->countsAt = t.hasCounts ? t.counts.valuesAt : -1;
    s->countsType = t.counts.type;
    if (s->countsAt < 0 && s->compression != TIFF_NONE) return Refuse(o, READER_MALFORMED, "its strips have no sizes");
    if (p == PHOTO_PALETTE) {
        // The map holds 256 reds, then 256 greens, then 256 blues, hence 768 values and the step
        // of 256 between the parts of one colour.
        if (!t.hasColorMap || t.colorMap.count < 768) return Refuse(o, READER_MALFORMED, "it has no colour map");
        for (int i = 0; i < 256; ++i) {
            unsigned long long c[3];
            for (int k = 0; k < 3; ++k)
                if (!ValueAt(r, *s, t.colorMap.valuesAt, t.colorMap.type, i + 256LL * k, &c[k]))
                    return Refuse(o, READER_TRUNCATED, "it ends inside its colour map");
            // Map values are 16 bits wide and only the high byte is kept, so 0xFFFF becomes 255.
            s->palette[i] = OpaqueWord((unsigned)(c[0] >> 8) & 255, (unsigned)(c[1] >> 8) & 255, (unsigned)(c[2] >> 8) & 255);
        }
    }
    return READER_OK;
}

// Where block i lies and how long it is; 0, or 1 with the outcome.
int BlockOf(RowReader *r, const TiffState &s, long long i, long long *offset, long long *bytes, ReaderOutcome *o)
{
    unsigned long long at = 0, n = 0;
    if (!ValueAt(r, s, s.offsetsAt, s.offsetsType, i, &at)) return Refuse(o, READER_TRUNCATED, "it ends inside its strip table"), 1;
    const unsigned long long decoded = (unsigned long long)s.blockRowBytes * (unsigned long long)s.blockHeight;
    if (s.countsAt >= 0) {
        if (!ValueAt(r, s, s.countsAt, s.countsType, i, &n)) return Refuse(o, READER_TRUNCATED, "it ends inside its strip table"), 1;
    } else {
        n = decoded;
    }
    // Uncompressed strips need no more than their rows (the last strip of a
    // file may hold fewer).
    if (s.compression == TIFF_NONE && n > decoded) n = decoded;
    // Compared while still unsigned, so a value beyond the range of long long is refused here
    // instead of turning negative in the casts below.
    if (at > (unsigned long long)r->fileBytes || n > (unsigned long long)r->fileBytes - at)
        return Refuse(o, READER_TRUNCATED, "it ends before strip or tile %lld", i), 1;
    *offset = (long long)at;
    *bytes = (long long)n;
    return 0;
}

// Undoes the horizontal predictor on `count` pixels of a row.
void Undifference(const TiffState &s, unsigned char *row, long long count)
{
    const int n = s.samples;
    if (s.bits == 8) {
        // Each sample is a difference from the same sample one pixel to the left, modulo 256: grey
        // 10, 5, 254 becomes 10, 15, 13. Going left to right matters, as row[i - n] must already
        // be restored. It works in place, so a decoded row may pass through only once.
        for (long long i = n; i < count * n; ++i) row[i] = (unsigned char)(row[i] + row[i - n]);
        return;
    }
    for (long long i = n; i < count * n; ++i) {
        unsigned char *p = row + 2 * i, *q = row + 2 * (i - n);
        // 16-bit samples are added as whole numbers so the carry reaches the high byte: 0x00FF +
        // 0x0001 is 0x0100. The sum goes back in the file's byte order, which is the order Sample
        // expects.
        const unsigned v = (s.bigEndian ? Be16At(p) : Le16At(p)) + (s.bigEndian ? Be16At(q) : Le16At(q));
        p[s.bigEndian ? 0 : 1] = (unsigned char)(v >> 8);
        p[s.bigEndian ? 1 : 0] = (unsigned char)v;
    }
}

unsigned Sample(const TiffState &s, const unsigned char *p, int k)
{
    if (s.bits == 8) return p[k];
    const unsigned char *q = p + 2 * k;
    // Keeps the high byte, so 0x12FF becomes 0x12.
    return (s.bigEndian ? Be16At(q) : Le16At(q)) >> 8;
}

// A row of samples into words.
void TiffRowToWords(const TiffState &s, const unsigned char *row, int width, uint32_t *out)
{
    // Steps by the full pixel, which passes over any samples beyond the colours and the alpha.
    const size_t step = s.pixelBytes;
    for (int x = 0; x < width; ++x, row += step) {
        unsigned r, g, b;
        int alphaAt;
        if (s.photometric == PHOTO_PALETTE) {
            out[x] = s.palette[row[0]];
            continue;
        }
        if (s.photometric == PHOTO_RGB) {
            r = Sample(s, row, 0), g = Sample(s, row, 1), b = Sample(s, row, 2);
            alphaAt = 3;
        } else {
            // Where 0 means white the value is inverted: a stored 0 becomes 255.
            r = g = b = s.photometric == MIN_IS_WHITE ? 255 - Sample(s, row, 0) : Sample(s, row, 0);
            alphaAt = 1;
        }
        if (s.alpha == ALPHA_NONE) {
            out[x] = OpaqueWord(r, g, b);
        } else {
            const unsigned a = Sample(s, row, alphaAt);
            // Associated colours were multiplied by alpha before they were stored; multiplying
            // again would darken them.
            out[x] = s.alpha == ALPHA_UNASSOCIATED ? WordOverBlack(r, g, b, a) : AssociatedWord(r, g, b, a);
        }
    }
}

int OpenTiff(RowReader *r, ReaderOutcome *o)
{
    TiffState *s = static_cast<TiffState *>(std::calloc(1, sizeof(TiffState)));
    if (!s) return Refuse(o, READER_TOO_LARGE, "no memory to open it");
    // Attached before anything else can fail, because on a refusal OpenRowReader calls CloseTiff,
    // which finds what to free through r->state.
    r->state = s;
    Tags t;
    int verdict = ReadDirectory(r, s, &t, o);
    if (verdict == READER_OK) verdict = LayoutOf(r, s, t, o);
    if (verdict != READER_OK) return verdict;
    if (CreateStripDecoder(r, &s->decoder, s->compression, o)) return o->verdict;
    // Strips need memory for one row, tiles for a full row of tiles. Four 256 x 256 tiles across
    // at 3 bytes a pixel take 4 x 768 x 256 = 786432 bytes, however tall the picture is.
    const unsigned long long held = s->tiled ? (unsigned long long)s->blocksAcross * s->blockRowBytes * (unsigned long long)s->blockHeight
                                             : s->rowBytes;
    s->row = static_cast<unsigned char *>(AllocateRows(r, held, o));
    // Zero from calloc would claim that block 0 is already started and that the band at row 0 is
    // loaded, so both need -1.
    s->block = -1;
    s->bandTop = -1;
    return s->row ? READER_OK : READER_TOO_LARGE;
}

// Strips: row y into s->row, starting its strip when it is not the one
// being decoded (a strip passed over is never decoded).
int StripRow(RowReader *r, TiffState *s, int y, ReaderOutcome *o)
{
    // With 16 rows a strip, row 35 is row 3 of strip 2.
    const long long block = y / s->blockHeight, within = y % s->blockHeight;
    // The buffer holds one row and decoding only runs forward, so asking for a row already passed,
    // even the last one returned, starts the strip again from its beginning.
    if (block != s->block || within < s->blockRowsDone) {
        long long offset, bytes;
        if (BlockOf(r, *s, block, &offset, &bytes, o) || StartStrip(r, &s->decoder, offset, bytes, o)) return 1;
        s->block = block;
        s->blockRowsDone = 0;
    }
    if (s->compression == TIFF_NONE) {
        // Uncompressed rows are read where they lie.
        s->decoder.at += (within - s->blockRowsDone) * (long long)s->rowBytes;
        // Moves together with at. If less than a row remains after the skip, DecodeNone refuses
        // the read.
        s->decoder.left -= (within - s->blockRowsDone) * (long long)s->rowBytes;
        s->blockRowsDone = within;
    }
    // Compressed rows before the wanted one have to be decoded to reach it. Each overwrites the
    // last in s->row, so the wanted row is what remains.
    for (; s->blockRowsDone <= within; ++s->blockRowsDone)
        if (DecodeBytes(r, &s->decoder, s->row, s->rowBytes, o)) return 1;
    return 0;
}

// Tiles: the row of tiles that holds row y into s->row.
int TileBand(RowReader *r, TiffState *s, int y, ReaderOutcome *o)
{
    // Integer division rounds down to the band's first row: with tiles 256 high, row 600 lies in
    // the band that starts at 512.
    const long long top = y / s->blockHeight * s->blockHeight;
    // The rows of one band share a single decoding. Asking for a row in another band, above or
    // below, replaces the whole buffer.
    if (top == s->bandTop) return 0;
    const size_t bandRow = (size_t)s->blocksAcross * s->blockRowBytes;
    for (long long across = 0; across < s->blocksAcross; ++across) {
        long long offset, bytes;
        // Tiles are numbered left to right, then down: with 4 across, the band at row 512 of
        // 256-high tiles starts at tile 2 x 4 = 8.
        if (BlockOf(r, *s, top / s->blockHeight * s->blocksAcross + across, &offset, &bytes, o) ||
            StartStrip(r, &s->decoder, offset, bytes, o))
            return 1;
        for (long long k = 0; k < s->blockHeight; ++k) {
            unsigned char *at = s->row + (size_t)k * bandRow + (size_t)across * s->blockRowBytes;
            if (DecodeBytes(r, &s->decoder, at, s->blockRowBytes, o)) return 1;
            // Differences start afresh on each line of a tile, so they are undone per tile over
            // its full width, padding included. Doing it here, once per decoding, keeps later rows
            // of the same band from being summed twice.
            if (s->predictor == 2) Undifference(*s, at, s->blockWidth);
        }
    }
    // Set only after all tiles succeeded. A failure returns earlier, and ReadPictureRow then marks
    // the reader spent, so the partly replaced band is not used.
    s->bandTop = top;
    return 0;
}

int ReadTiffRow(RowReader *r, int y, unsigned *out, ReaderOutcome *o)
{
    TiffState *s = static_cast<TiffState *>(r->state);
    if (s->tiled) {
        if (TileBand(r, s, y, o)) return 1;
        const size_t bandRow = (size_t)s->blocksAcross * s->blockRowBytes;
        // Converts only the picture's width; the padding of the rightmost tile stays behind in the
        // band.
        TiffRowToWords(*s, s->row + (size_t)(y - s->bandTop) * bandRow, r->width, out);
        return 0;
    }
    if (StripRow(r, s, y, o)) return 1;
    // Each row carries its own differences, so rows that StripRow decoded and overwrote never
    // needed this step.
    if (s->predictor == 2) Undifference(*s, s->row, r->width);
    TiffRowToWords(*s, s->row, r->width, out);
    return 0;
}

void CloseTiff(RowReader *r)
{
    TiffState *s = static_cast<TiffState *>(r->state);
    // The state is null when OpenTiff could not allocate it. After a later refusal it may be
    // partly filled, and the zeroes from calloc make releasing the unused parts harmless.
    if (s) {
        ReleaseStripDecoder(&s->decoder);
        std::free(s->row);
    }
    std::free(s);
    r->state = nullptr;
}

} // namespace

// The order must follow the fields of ReaderFormat. The extern declaration in the header gives
// this const external linkage, which lets kFormats refer to it from another source file.
const ReaderFormat TiffReaderFormat = {"TIFF", ClaimsTiff, OpenTiff, ReadTiffRow, CloseTiff};
