// TIFF: 8-bit RGB in strips, raw or each strip a zlib stream (compression
// 8), the directory after the strips and its offset patched into the header
// at the end.  Past 4 GiB (or when asked) the BigTIFF layout: 64-bit offsets.
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "composer/console/rowformats.h"

namespace {

// Builds a TIFF from bands of rows in three steps that must run in order. StartTiff picks the
// layout, allocates the two strip tables and appends a header whose directory offset is still
// zero. WriteTiffBand appends the pixel data and records where each strip begins and how long it
// is. FinishTiff turns those tables and the settings into the directory, appends it, then
// overwrites the zero in the header. The steps share the RowFile: next is the offset the coming
// bytes get, and status keeps the failure.
enum { TIFF_SHORT = 3, TIFF_LONG = 4, TIFF_RATIONAL = 5, TIFF_LONG8 = 16 };
enum { TIFF_DEFLATE_LEVEL = 6 };

// Rounds up, so a short last strip counts: 100 rows in pieces of 32 give 131 / 32 = 4. The cast
// comes before the addition, which keeps a height near INT_MAX from overflowing.
unsigned long long StripCount(int height, int pieceRows)
{
    return ((unsigned long long)height + pieceRows - 1) / pieceRows;
}

size_t TypeBytes(int type)
{
    return type == TIFF_SHORT ? 2 : type == TIFF_LONG ? 4 : 8;
}

// One directory entry: count values (a rational is two of them).
struct TiffEntry {
    unsigned tag;
    int type;
    unsigned long long count;
    // Borrowed, so the array must live until BuildDirectory returns. Values are held as 64-bit
    // whatever the type, and PutValue narrows them on writing.
    const unsigned long long *values;
};

void PutValue(unsigned char *at, int type, unsigned long long value)
{
    if (type == TIFF_SHORT)
        PutLittle16(at, (unsigned)value);
    else if (type == TIFF_LONG8)
        PutLittle64(at, value);
    else
        PutLittle32(at, (unsigned)value);
}

void PutValues(unsigned char *at, const TiffEntry &e)
{
    // A rational takes two array values though its count is 1; one pair is written, so rational
    // entries must keep that count.
    if (e.type == TIFF_RATIONAL) {
        PutLittle32(at, (unsigned)e.values[0]);
        PutLittle32(at + 4, (unsigned)e.values[1]);
        return;
    }
    size_t size = TypeBytes(e.type);
    for (unsigned long long i = 0; i < e.count; i++) PutValue(at + i * size, e.type, e.values[i]);
}

// The directory for entries (in tag order) placed at offset: the entries,
// the next-directory offset (none) and the values that do not fit in an
// entry.  Returns its bytes (malloc'ed) and their number, nullptr when out
// of memory.
unsigned char *BuildDirectory(const TiffEntry *entries, int count, int big, unsigned long long offset, size_t *size)
{
    // An entry is tag 2, type 2, then count and value field: 4 + 4 bytes make 12, or 8 + 8 make 20
    // in BigTIFF.
    const size_t countBytes = big ? 8 : 2, entryBytes = big ? 20 : 12, inlineBytes = big ? 8 : 4;
    size_t head = countBytes + count * entryBytes + (big ? 8 : 4);
    size_t total = head;
    for (int i = 0; i < count; i++) {
        size_t bytes = (size_t)entries[i].count * TypeBytes(entries[i].type);
        // Rounding to even keeps the outlying values on even offsets. The three bits-per-sample
        // shorts take 6 bytes: outside a classic entry, inside a BigTIFF one.
        if (bytes > inlineBytes) total += (bytes + 1) & ~(size_t)1;
    }
    // Zeroed memory supplies the next-directory offset of 0 and the unused bytes of short inline
    // values.
    unsigned char *out = static_cast<unsigned char *>(std::calloc(total, 1));
    if (!out) return nullptr;
    if (big)
        PutLittle64(out, (unsigned long long)count);
    else
        PutLittle16(out, (unsigned)count);
    // The second pass must apply the same size test and rounding as the first, or the values would
    // run past the buffer.
    size_t extra = head;
    for (int i = 0; i < count; i++) {
        const TiffEntry &e = entries[i];
        unsigned char *at = out + countBytes + i * entryBytes;
        PutLittle16(at, e.tag);
        PutLittle16(at + 2, (unsigned)e.type);
        if (big)
            PutLittle64(at + 4, e.count);
        else
            PutLittle32(at + 4, (unsigned)e.count);
        unsigned char *value = at + (big ? 12 : 8);
        size_t bytes = (size_t)e.count * TypeBytes(e.type);
        if (bytes <= inlineBytes) {
            PutValues(value, e);
            continue;
        }
        // Offsets count from the start of the file, not of the directory, hence the added offset.
        if (big)
            PutLittle64(value, offset + extra);
        else
            PutLittle32(value, (unsigned)(offset + extra));
        PutValues(out + extra, e);
        extra += (bytes + 1) & ~(size_t)1;
    }
    *size = total;
    return out;
}

// Dots per inch as a fraction: ten-thousandths, reduced.
void DpiAsRational(double dpi, unsigned long long *fraction)
{
    // 72.5 dpi becomes 725000 / 10000, and dividing by the common divisor 5000 leaves 145 / 2.
    unsigned long long num = (unsigned long long)std::floor(dpi * 10000 + 0.5), den = 10000;
    // Each turn gives up one decimal to fit 32 bits: 500000 dpi starts as 5000000000 / 10000 and
    // ends as 500000000 / 1000. At a denominator of 1 the value is capped instead.
    while (num > 0xFFFFFFFFULL) {
        num /= 10;
        den /= 10;
        if (den == 1) break;
    }
    if (num > 0xFFFFFFFFULL) num = 0xFFFFFFFFULL;
    unsigned long long a = num, b = den;
    // Euclid's algorithm leaves the greatest common divisor in a. A numerator of 0 leaves the
    // denominator there, giving 0 / 1.
    while (b) {
        unsigned long long t = a % b;
        a = b;
        b = t;
    }
    if (a > 1) {
        num /= a;
        den /= a;
    }
    fraction[0] = num;
    fraction[1] = den;
}

size_t TiffHeaderBytes(int big)
{
    return big ? 16 : 8;
}

// RunBandPieces calls this per strip. firstRow counts from the top of the band, and the result
// goes to the strip's own slot, where WriteTiffBand reads it.
void DeflateStrip(RowFile *file, const Band &band, int index, int firstRow, int rows)
{
    DeflatedPiece *piece = &file->pieces[index];
    piece->failed = DeflatePiece(band.rows + (size_t)firstRow * file->rowBytes, (size_t)rows * file->rowBytes,
                                 TIFF_DEFLATE_LEVEL, 1, 1, piece);
}

} // namespace

int TiffNeedsBigLayout(int width, int height, int compress)
{
    const unsigned long long rowBytes = (unsigned long long)width * 3;
    const int pieceRows = RowsPerPiece((size_t)rowBytes, height);
    const unsigned long long strips = StripCount(height, pieceRows);
    unsigned long long data = rowBytes * (unsigned long long)height;
    if (compress) {
        // zlib's worst case for each strip (compressBound's own formula).
        unsigned long long strip = rowBytes * (unsigned long long)pieceRows;
        // The last strip is counted at full height too, so the estimate can only err upward. A
        // strip of 1048576 bytes counts as 1048576 + 256 + 64 + 0 + 13 = 1048909.
        data = strips * (strip + (strip >> 12) + (strip >> 14) + (strip >> 25) + 13);
    }
    // Header, strips, a padding byte, the directory (13 entries) and its
    // values: the bits per sample, two resolutions, the offsets and counts.
    unsigned long long total = TiffHeaderBytes(0) + data + 1 + 2 + 13 * 12 + 4 + 6 + 16 + 8 * strips;
    // The sum assumes the classic layout, since the question is whether that one suffices. Raw
    // 40000 x 40000 needs 4.8 billion bytes and does not fit.
    return total > 0xFFFFFFFFULL;
}

int StartTiff(RowFile *file)
{
    const RowFileSettings &s = file->settings;
    file->bigTiff = s.bigTiff || TiffNeedsBigLayout(s.width, s.height, s.compress);
    unsigned long long strips = StripCount(s.height, file->pieceRows);
    file->strips = (int)strips;
    file->stripOffsets = static_cast<unsigned long long *>(std::calloc((size_t)strips, sizeof(unsigned long long)));
    file->stripBytes = static_cast<unsigned long long *>(std::calloc((size_t)strips, sizeof(unsigned long long)));
    if (!file->stripOffsets || !file->stripBytes) return file->status = ROWS_NO_MEMORY;
    // Little-endian; the directory's offset is written once it is known.
    unsigned char header[16] = {'I', 'I'};
    if (file->bigTiff) {
        // BigTIFF's version number is 43, followed by the size of its offsets, 8. The directory
        // offset then sits at byte 8, against byte 4 in the classic header.
        PutLittle16(header + 2, 43);
        PutLittle16(header + 4, 8);
    } else {
        PutLittle16(header + 2, 42);
    }
    file->next = 0;
    return Append(file, header, TiffHeaderBytes(file->bigTiff));
}

int WriteTiffBand(RowFile *file, const Band &band)
{
    // A band must start on a strip boundary, or its strips would be recorded under the wrong
    // index.
    const int firstStrip = band.top / file->pieceRows;
    if (!file->settings.compress) {
        const int strips = (band.filled + file->pieceRows - 1) / file->pieceRows;
        for (int i = 0; i < strips; i++) {
            // With 16 rows per strip, a band of 40 filled rows makes strips of 16, 16 and 8.
            int rows = band.filled - i * file->pieceRows;
            if (rows > file->pieceRows) rows = file->pieceRows;
            // Worked out before Append, while next is still the offset of the band's first byte.
            // Raw strips lie back to back, so one write covers them.
            file->stripOffsets[firstStrip + i] = file->next + (unsigned long long)i * file->pieceRows * file->rowBytes;
            file->stripBytes[firstStrip + i] = (unsigned long long)rows * file->rowBytes;
        }
        return Append(file, band.rows, (size_t)band.filled * file->rowBytes);
    }
    const int strips = RunBandPieces(file, band, DeflateStrip);
    for (int i = 0; i < strips && file->status == ROWS_DONE; i++) {
        const DeflatedPiece &piece = file->pieces[i];
        if (piece.failed) return file->status = ROWS_NO_MEMORY;
        file->stripOffsets[firstStrip + i] = file->next;
        file->stripBytes[firstStrip + i] = piece.size;
        // The compressed data begins DEFLATED_LEAD bytes into the buffer, and size does not
        // include that lead.
        Append(file, piece.bytes + DEFLATED_LEAD, piece.size);
    }
    return file->status;
}

int FinishTiff(RowFile *file)
{
    const RowFileSettings &s = file->settings;
    const int big = file->bigTiff;
    // TIFF wants the directory on an even offset, and deflated strips can end on an odd one.
    if (file->next & 1) {
        const unsigned char pad = 0;
        Append(file, &pad, 1);
    }
    unsigned long long ifd = file->next;
    if (!big && ifd > 0xFFFFFFFFULL) return file->status = ROWS_TOO_LARGE;
    const unsigned long long width = (unsigned)s.width, height = (unsigned)s.height, rowsPerStrip = file->pieceRows;
    const unsigned long long bits[3] = {8, 8, 8}, rgb = 2, three = 3, chunky = 1, inch = 2;
    const unsigned long long compression = s.compress ? 8 : 1;
    unsigned long long resolution[2];
    DpiAsRational(s.dpi, resolution);
    const int offsets = big ? TIFF_LONG8 : TIFF_LONG;
    const unsigned long long strips = (unsigned long long)file->strips;
    // Tags must ascend. A new entry also changes the 13 and the value bytes counted in
    // TiffNeedsBigLayout.
    const TiffEntry entries[] = {
        {256, TIFF_LONG, 1, &width},
        {257, TIFF_LONG, 1, &height},
        {258, TIFF_SHORT, 3, bits},
        {259, TIFF_SHORT, 1, &compression},
        {262, TIFF_SHORT, 1, &rgb},
        {273, offsets, strips, file->stripOffsets},
        {277, TIFF_SHORT, 1, &three},
        {278, TIFF_LONG, 1, &rowsPerStrip},
        {279, offsets, strips, file->stripBytes},
        {282, TIFF_RATIONAL, 1, resolution},
        {283, TIFF_RATIONAL, 1, resolution},
        {284, TIFF_SHORT, 1, &chunky},
        {296, TIFF_SHORT, 1, &inch},
    };
    size_t size = 0;
    unsigned char *directory = BuildDirectory(entries, (int)(sizeof entries / sizeof entries[0]), big, ifd, &size);
    if (!directory) return file->status = ROWS_NO_MEMORY;
    Append(file, directory, size);
    std::free(directory);
    // A directory that starts below 4 GiB can still end above it, where 32-bit value offsets no
    // longer reach.
    if (!big && file->next > 0xFFFFFFFFULL) return file->status = ROWS_TOO_LARGE;
    unsigned char where[8];
    PutLittle64(where, ifd);
    // Patched last, once the directory's place is settled. Little-endian order lets the classic
    // layout write just the first 4 bytes.
    return WriteAt(file, big ? 8 : 4, where, big ? 8 : 4);
}
