// PNG: 8-bit RGB, not interlaced, the resolution in pHYs.  The rows are cut
// into pieces of RowsPerPiece rows; on threads each piece is filtered (the
// filter of least absolute sum, per row) and deflated on its own, ending on
// a byte boundary, so the pieces joined in order are one deflate stream; the
// Adler-32s are combined.  Pieces do not depend on the thread count, so
// neither does the file.  Each piece becomes one IDAT chunk.
#include <cstdlib>
#include <cstring>
#include <zlib.h>

#include "composer/console/rowformats.h"

namespace {

// Level 4: within a twelfth of level 6's size, in less than half its time.
enum { PNG_DEFLATE_LEVEL = 4 };
const size_t BPP = 3; // bytes per pixel

inline int Paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// Byte x filtered by type, with a to its left, b above, c above left.
template <int type> inline unsigned char FilterByte(int x, int a, int b, int c)
{
    switch (type) {
    case 1: return (unsigned char)(x - a);
    case 2: return (unsigned char)(x - b);
    case 3: return (unsigned char)(x - ((a + b) >> 1));
    case 4: return (unsigned char)(x - Paeth(a, b, c));
    default: return (unsigned char)x;
    }
}

inline unsigned Magnitude(unsigned char filtered)
{
    int v = (signed char)filtered;
    return (unsigned)(v < 0 ? -v : v);
}

// The sums of the filtered bytes taken as signed, for the five filters in
// one pass: the least is the filter that deflates best.
void FilterCosts(const unsigned char *row, const unsigned char *above, size_t bytes, unsigned long long *costs)
{
    unsigned long long sum[5] = {0, 0, 0, 0, 0};
    for (size_t i = 0; i < bytes; i++) {
        int x = row[i], b = above[i];
        int a = i >= BPP ? row[i - BPP] : 0, c = i >= BPP ? above[i - BPP] : 0;
        sum[0] += Magnitude(FilterByte<0>(x, a, b, c));
        sum[1] += Magnitude(FilterByte<1>(x, a, b, c));
        sum[2] += Magnitude(FilterByte<2>(x, a, b, c));
        sum[3] += Magnitude(FilterByte<3>(x, a, b, c));
        sum[4] += Magnitude(FilterByte<4>(x, a, b, c));
    }
    for (int t = 0; t < 5; t++) costs[t] = sum[t];
}

template <int type> void ApplyFilter(const unsigned char *row, const unsigned char *above, size_t bytes, unsigned char *out)
{
    size_t i = 0;
    for (; i < bytes && i < BPP; i++) out[i] = FilterByte<type>(row[i], 0, above[i], 0);
    for (; i < bytes; i++) out[i] = FilterByte<type>(row[i], row[i - BPP], above[i], above[i - BPP]);
}

// One filtered row (its type byte, then the bytes) into out.
void FilterRow(const unsigned char *row, const unsigned char *above, size_t bytes, unsigned char *out)
{
    unsigned long long costs[5];
    FilterCosts(row, above, bytes, costs);
    int best = 0;
    for (int type = 1; type <= 4; type++)
        if (costs[type] < costs[best]) best = type;
    out[0] = (unsigned char)best;
    switch (best) {
    case 0: ApplyFilter<0>(row, above, bytes, out + 1); break;
    case 1: ApplyFilter<1>(row, above, bytes, out + 1); break;
    case 2: ApplyFilter<2>(row, above, bytes, out + 1); break;
    case 3: ApplyFilter<3>(row, above, bytes, out + 1); break;
    default: ApplyFilter<4>(row, above, bytes, out + 1); break;
    }
}

void FilterAndDeflatePiece(RowFile *file, const Band &band, int index, int firstRow, int rows)
{
    DeflatedPiece *piece = &file->pieces[index];
    const size_t bytes = file->rowBytes;
    piece->inputBytes = (size_t)rows * (bytes + 1);
    unsigned char *filtered = static_cast<unsigned char *>(std::malloc(piece->inputBytes));
    piece->failed = 1;
    if (!filtered) return;
    // The row above the band's first is kept just before it (zeros above
    // the picture's first row).
    for (int r = 0; r < rows; r++) {
        const unsigned char *row = band.rows + (size_t)(firstRow + r) * bytes;
        FilterRow(row, row - bytes, bytes, filtered + (size_t)r * (bytes + 1));
    }
    piece->check = adler32(adler32(0L, nullptr, 0), filtered, (uInt)piece->inputBytes);
    int last = band.top + firstRow + rows == file->settings.height;
    piece->failed = DeflatePiece(filtered, piece->inputBytes, PNG_DEFLATE_LEVEL, 0, last, piece);
    std::free(filtered);
}

// A chunk whose type and data are at data - 4 .. data + size - 1, with
// room for the length before and the CRC after.
int AppendChunk(RowFile *file, unsigned char *typeAndData, size_t size)
{
    PutBig32(typeAndData - 4, (unsigned)size);
    PutBig32(typeAndData + 4 + size, (unsigned)crc32(0L, typeAndData, (uInt)(size + 4)));
    return Append(file, typeAndData - 4, size + 12);
}

} // namespace

int StartPng(RowFile *file)
{
    const RowFileSettings &s = file->settings;
    unsigned char head[8 + 25 + 21] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    file->next = 0;
    Append(file, head, 8);
    unsigned char *ihdr = head + 8 + 4;
    std::memcpy(ihdr, "IHDR", 4);
    PutBig32(ihdr + 4, (unsigned)s.width);
    PutBig32(ihdr + 8, (unsigned)s.height);
    ihdr[12] = 8; // bits per sample
    ihdr[13] = 2; // RGB; compression, filter method and interlace 0
    AppendChunk(file, ihdr, 13);
    unsigned char *phys = head + 8 + 25 + 4;
    std::memcpy(phys, "pHYs", 4);
    unsigned ppm = PixelsPerMetre(s.dpi);
    PutBig32(phys + 4, ppm);
    PutBig32(phys + 8, ppm);
    phys[12] = 1; // per metre
    AppendChunk(file, phys, 9);
    file->adler = adler32(0L, nullptr, 0);
    return file->status;
}

int WritePngBand(RowFile *file, const Band &band)
{
    const int pieces = RunBandPieces(file, band, FilterAndDeflatePiece);
    for (int i = 0; i < pieces && file->status == ROWS_DONE; i++) {
        DeflatedPiece &piece = file->pieces[i];
        if (piece.failed) return file->status = ROWS_NO_MEMORY;
        unsigned char *data = piece.bytes + DEFLATED_LEAD;
        size_t size = piece.size;
        if (band.top == 0 && i == 0) {
            // The zlib header: deflate, 32 KiB window, a fast level (2 to 5).
            data -= 2;
            data[0] = 0x78;
            data[1] = 0x5E;
            size += 2;
        }
        file->adler = adler32_combine(file->adler, piece.check, (z_off_t)piece.inputBytes);
        int last = i == pieces - 1 && band.top + band.filled == file->settings.height;
        if (last) {
            PutBig32(data + size, (unsigned)file->adler);
            size += 4;
        }
        std::memcpy(data - 4, "IDAT", 4);
        AppendChunk(file, data - 4, size);
    }
    return file->status;
}

int FinishPng(RowFile *file)
{
    unsigned char iend[12];
    std::memcpy(iend + 4, "IEND", 4);
    return AppendChunk(file, iend + 4, 0);
}
