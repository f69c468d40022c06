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

enum { PNG_DEFLATE_LEVEL = 6 };
const size_t BPP = 3; // bytes per pixel

int Paeth(int a, int b, int c)
{
    int p = a + b - c;
    int pa = p > a ? p - a : a - p;
    int pb = p > b ? p - b : b - p;
    int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return a;
    return pb <= pc ? b : c;
}

// The filtered byte i of filter type for row over above.
inline unsigned char Filtered(int type, const unsigned char *row, const unsigned char *above, size_t i)
{
    int x = row[i];
    int a = i >= BPP ? row[i - BPP] : 0;
    int b = above[i];
    int c = i >= BPP ? above[i - BPP] : 0;
    switch (type) {
    case 1: return (unsigned char)(x - a);
    case 2: return (unsigned char)(x - b);
    case 3: return (unsigned char)(x - ((a + b) >> 1));
    case 4: return (unsigned char)(x - Paeth(a, b, c));
    default: return (unsigned char)x;
    }
}

unsigned long long FilterCost(int type, const unsigned char *row, const unsigned char *above, size_t bytes)
{
    unsigned long long sum = 0;
    for (size_t i = 0; i < bytes; i++) {
        int v = (signed char)Filtered(type, row, above, i);
        sum += (unsigned)(v < 0 ? -v : v);
    }
    return sum;
}

// One filtered row (its type byte, then the bytes) into out.
void FilterRow(const unsigned char *row, const unsigned char *above, size_t bytes, unsigned char *out)
{
    int best = 0;
    unsigned long long bestCost = FilterCost(0, row, above, bytes);
    for (int type = 1; type <= 4; type++) {
        unsigned long long cost = FilterCost(type, row, above, bytes);
        if (cost < bestCost) {
            bestCost = cost;
            best = type;
        }
    }
    out[0] = (unsigned char)best;
    for (size_t i = 0; i < bytes; i++) out[1 + i] = Filtered(best, row, above, i);
}

void FilterAndDeflatePiece(void *context, int index)
{
    RowFile *file = static_cast<RowFile *>(context);
    DeflatedPiece *piece = &file->pieces[index];
    const size_t bytes = file->rowBytes;
    int firstRow = index * file->pieceRows;
    int rows = file->bandFilled - firstRow < file->pieceRows ? file->bandFilled - firstRow : file->pieceRows;
    piece->inputBytes = (size_t)rows * (bytes + 1);
    unsigned char *filtered = static_cast<unsigned char *>(std::malloc(piece->inputBytes));
    piece->failed = 1;
    if (!filtered) return;
    // The row above the band's first is kept just before it (zeros above
    // the picture's first row).
    for (int r = 0; r < rows; r++) {
        const unsigned char *row = file->band + (size_t)(firstRow + r) * bytes;
        FilterRow(row, row - bytes, bytes, filtered + (size_t)r * (bytes + 1));
    }
    piece->check = adler32(adler32(0L, nullptr, 0), filtered, (uInt)piece->inputBytes);
    int last = file->bandTop + firstRow + rows == file->settings.height;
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

int WritePngBand(RowFile *file)
{
    const int pieces = (file->bandFilled + file->pieceRows - 1) / file->pieceRows;
    RunPieces(pieces, file->settings.threads, FilterAndDeflatePiece, file);
    for (int i = 0; i < pieces && file->status == ROWS_DONE; i++) {
        DeflatedPiece &piece = file->pieces[i];
        if (piece.failed) return file->status = ROWS_NO_MEMORY;
        unsigned char *data = piece.bytes + DEFLATED_LEAD;
        size_t size = piece.size;
        if (file->bandTop == 0 && i == 0) {
            // The zlib header: deflate, 32 KiB window, default level.
            data -= 2;
            data[0] = 0x78;
            data[1] = 0x9C;
            size += 2;
        }
        file->adler = adler32_combine(file->adler, piece.check, (z_off_t)piece.inputBytes);
        int last = i == pieces - 1 && file->bandTop + file->bandFilled == file->settings.height;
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
