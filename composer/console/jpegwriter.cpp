// JPEG: baseline, Huffman-coded with the standard tables, the standard
// quantisation tables scaled by the quality as most encoders scale them
// (50 as they stand, 100 all ones), colours as JFIF's YCbCr, 4:4:4 or
// 4:2:0 (chroma averaged over 2 x 2), restart markers every given number of
// rows of blocks.  Each band of rows (a whole number of block rows but for
// the last, whose last row is repeated to fill its blocks) is encoded as it
// comes, so the picture is never held.
#include "composer/console/jpegentropy.h"
#include "composer/console/rowformats.h"

// The transform's floats in SSE registers, as the resample's are (the x87
// unit is several times slower here).
#if defined(__GNUC__) && defined(__i386__) && !defined(__SSE2_MATH__)
#pragma GCC target("sse2", "fpmath=sse")
#endif

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

// Pixels across the part of a block row converted, transformed and coded at
// once (its planes and coefficients stay in the first-level cache).
const int kChunk = 128;

struct JpegState {
    float reciprocals[2][64];       // per natural position: 1 / (quantiser x the DCT's scale)
    unsigned char quant[2][64];     // in zigzag order, for the file
    unsigned words[4][256];         // by symbol, code << 8 | its length (0 unused): DC luma, AC luma, DC chroma, AC chroma
    size_t bits;                    // bits waiting to be written, bitCount of them
    int bitCount;
    int dc[3];
    int mcuRows;                    // block rows written so far
    int restarts;                   // markers written
    std::vector<unsigned char> out; // the band's bytes, used of them
    size_t used;
    // One chunk: its colour planes (kChunk across, a block row down), the
    // chroma halved each way, and the quantised coefficients of each strip
    // of blocks (luma's two with 4:2:0), block by block in zigzag order.
    float planes[3][16 * kChunk];
    float halved[2][8 * kChunk / 2];
    short coefficients[4][64 * 16];
};

namespace {

const unsigned char kLumaQuant[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                      14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                      18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                      49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
const unsigned char kChromaQuant[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                        24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                        99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The standard Huffman tables: codes of each length 1 to 16, then the
// symbols in code order; the AC tables list their first symbols here and
// then every other (run, size) symbol in increasing order.
const unsigned char kDcLumaCounts[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
const unsigned char kDcChromaCounts[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
const unsigned char kAcLumaCounts[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7D};
const unsigned char kAcChromaCounts[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
const unsigned char kAcLumaFirst[] = {0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13,
                                      0x51, 0x61, 0x07, 0x22, 0x71, 0x14, 0x32, 0x81, 0x91, 0xA1, 0x08, 0x23, 0x42,
                                      0xB1, 0xC1, 0x15, 0x52, 0xD1, 0xF0, 0x24, 0x33, 0x62, 0x72, 0x82, 0x09, 0x0A,
                                      0x16, 0x17, 0x18, 0x19, 0x1A, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2A, 0x34, 0x35};
const unsigned char kAcChromaFirst[] = {0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51,
                                        0x07, 0x61, 0x71, 0x13, 0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xA1, 0xB1,
                                        0xC1, 0x09, 0x23, 0x33, 0x52, 0xF0, 0x15, 0x62, 0x72, 0xD1, 0x0A, 0x16, 0x24,
                                        0x34, 0xE1, 0x25, 0xF1, 0x17, 0x18, 0x19, 0x1A, 0x26, 0x27, 0x28, 0x29, 0x2A,
                                        0x35};

// Zigzag position k's natural (row-major) index: the diagonals in turn,
// the even ones climbing to the right, the odd ones falling to the left.
const unsigned char kNatural[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                    12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                    35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                    58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The symbols of a table in code order: the DC ones 0 to 11, an AC table's
// first ones and then the rest.
std::vector<unsigned char> TableSymbols(int table)
{
    std::vector<unsigned char> symbols;
    if (table == 0 || table == 2) {
        for (int i = 0; i < 12; ++i) symbols.push_back((unsigned char)i);
        return symbols;
    }
    const unsigned char *first = table == 1 ? kAcLumaFirst : kAcChromaFirst;
    const size_t count = table == 1 ? sizeof kAcLumaFirst : sizeof kAcChromaFirst;
    symbols.assign(first, first + count);
    bool listed[256] = {};
    for (unsigned char s : symbols) listed[s] = true;
    for (int run = 0; run < 16; ++run)
        for (int size = 1; size <= 10; ++size)
            if (!listed[run * 16 + size]) symbols.push_back((unsigned char)(run * 16 + size));
    return symbols;
}

const unsigned char *TableCounts(int table)
{
    static const unsigned char *const counts[4] = {kDcLumaCounts, kAcLumaCounts, kDcChromaCounts, kAcChromaCounts};
    return counts[table];
}

void BuildCodes(JpegState *j, int table)
{
    const std::vector<unsigned char> symbols = TableSymbols(table);
    const unsigned char *counts = TableCounts(table);
    unsigned code = 0;
    size_t k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < counts[length - 1]; ++i, ++k, ++code) j->words[table][symbols[k]] = code << 8 | length;
        code <<= 1;
    }
}

const float kAanScale[8] = {1.0f, 1.387039845f, 1.306562965f, 1.175875602f, 1.0f, 0.785694958f, 0.541196100f,
                            0.275899379f};

void ScaleTables(JpegState *j, int quality)
{
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    for (int t = 0; t < 2; ++t) {
        const unsigned char *base = t == 0 ? kLumaQuant : kChromaQuant;
        for (int k = 0; k < 64; ++k) {
            const int n = kNatural[k];
            int q = (base[n] * scale + 50) / 100;
            q = q < 1 ? 1 : q > 255 ? 255 : q;
            j->quant[t][k] = (unsigned char)q;
            j->reciprocals[t][n] = 1.0f / ((float)q * kAanScale[n / 8] * kAanScale[n % 8] * 8.0f);
        }
    }
}

// A row of the chunk as JFIF's YCbCr, luma level-shifted: count pixels,
// the last repeated to the chunk's end.  The bytes become floats first, in
// a loop of its own that runs as vector lanes.
void ConvertRow(const unsigned char *p, int count, float *y, float *cb, float *cr)
{
    float f[3 * kChunk];
    for (int i = 0; i < 3 * count; ++i) f[i] = p[i];
    for (int i = 0; i < count; ++i) {
        const float R = f[3 * i], G = f[3 * i + 1], B = f[3 * i + 2];
        y[i] = 0.299f * R + 0.587f * G + 0.114f * B - 128.0f;
        cb[i] = -0.168736f * R - 0.331264f * G + 0.5f * B;
        cr[i] = 0.5f * R - 0.418688f * G - 0.081312f * B;
    }
    for (int i = count; i < kChunk; ++i) {
        y[i] = y[count - 1];
        cb[i] = cb[count - 1];
        cr[i] = cr[count - 1];
    }
}

// 4:2:0's chroma: each 2 x 2 of the chunk's 16 rows averaged.
void HalvePlane(const float *plane, float *half)
{
    const int across = kChunk / 2;
    for (int r = 0; r < 8; ++r) {
        const float *upper = plane + 2 * r * kChunk, *lower = upper + kChunk;
        for (int i = 0; i < across; ++i)
            half[r * across + i] = (upper[2 * i] + upper[2 * i + 1] + lower[2 * i] + lower[2 * i + 1]) / 4.0f;
    }
}

// One pass of the forward DCT over blocks side by side: values k = 0..7 of
// each block's row or column at p[k x step + b] (the Arai-Agui-Nakajima
// factoring: results scaled by kAanScale and by 8, which the reciprocals
// take out).  Each block's arithmetic is its own, done in the same order
// for every block, so the loop over the blocks runs as vector lanes.
template <int Blocks> void DctPass(float *p, int step)
{
    for (int b = 0; b < Blocks; ++b) {
        float *q = p + b;
        const int s = step;
        const float t0 = q[0] + q[7 * s], t7 = q[0] - q[7 * s], t1 = q[s] + q[6 * s], t6 = q[s] - q[6 * s];
        const float t2 = q[2 * s] + q[5 * s], t5 = q[2 * s] - q[5 * s], t3 = q[3 * s] + q[4 * s],
                    t4 = q[3 * s] - q[4 * s];
        float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
        q[0] = t10 + t11;
        q[4 * s] = t10 - t11;
        const float z1 = (t12 + t13) * 0.707106781f;
        q[2 * s] = t13 + z1;
        q[6 * s] = t13 - z1;
        t10 = t4 + t5;
        t11 = t5 + t6;
        t12 = t6 + t7;
        const float z5 = (t10 - t12) * 0.382683433f, z2 = 0.541196100f * t10 + z5, z4 = 1.306562965f * t12 + z5,
                    z3 = t11 * 0.707106781f;
        const float z11 = t7 + z3, z13 = t7 - z3;
        q[5 * s] = z13 + z2;
        q[3 * s] = z13 - z2;
        q[s] = z11 + z4;
        q[7 * s] = z11 - z4;
    }
}

// The strip of Blocks blocks across at plane (8 rows, stride apart):
// transformed (rows first, then columns) and quantised, rounded to nearest
// with halves away from 0; block b's coefficients to out + 64 x b in zigzag
// order.
template <int Blocks> void TransformStrip(const float *plane, int stride, const float *reciprocals, short *out)
{
    float d[64 * Blocks];
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            for (int b = 0; b < Blocks; ++b) d[(r * 8 + c) * Blocks + b] = plane[r * stride + b * 8 + c];
    for (int i = 0; i < 8; ++i) DctPass<Blocks>(d + 8 * i * Blocks, Blocks);
    for (int i = 0; i < 8; ++i) DctPass<Blocks>(d + i * Blocks, 8 * Blocks);
    for (int k = 0; k < 64; ++k) {
        const int n = kNatural[k];
        for (int b = 0; b < Blocks; ++b) {
            const float v = d[n * Blocks + b] * reciprocals[n];
            out[64 * b + k] = (short)(int)(v + (v < 0 ? -0.5f : 0.5f));
        }
    }
}

// Room for the coded blocks of a block row and a restart marker: 0, or 1
// when there is no memory for it.
int MakeRoom(JpegState *j, size_t blocks)
{
    const size_t need = j->used + blocks * JPEG_BLOCK_BYTES_MAX + 16;
    try {
        if (j->out.size() < need) j->out.resize(need > 2 * j->out.size() ? need : 2 * j->out.size());
    } catch (const std::bad_alloc &) {
        return 1;
    }
    return 0;
}

// The chunk's MCUs (mcus of them, from the chunk's first column) of the
// block row whose rows are given: converted, transformed, quantised and
// coded, each MCU its Y blocks and then Cb and Cr.
void EncodeChunk(JpegState *j, const unsigned char *const *rows, int block, int count, int mcus, JpegBits &w)
{
    float *y = j->planes[0], *cb = j->planes[1], *cr = j->planes[2];
    for (int r = 0; r < block; ++r) ConvertRow(rows[r], count, y + r * kChunk, cb + r * kChunk, cr + r * kChunk);
    const unsigned *dcLuma = j->words[0], *acLuma = j->words[1], *dcChroma = j->words[2], *acChroma = j->words[3];
    if (block == 8) {
        TransformStrip<16>(y, kChunk, j->reciprocals[0], j->coefficients[0]);
        TransformStrip<16>(cb, kChunk, j->reciprocals[1], j->coefficients[1]);
        TransformStrip<16>(cr, kChunk, j->reciprocals[1], j->coefficients[2]);
        for (int m = 0; m < mcus; ++m) {
            EncodeJpegBlock(w, j->coefficients[0] + 64 * m, dcLuma, acLuma, &j->dc[0]);
            EncodeJpegBlock(w, j->coefficients[1] + 64 * m, dcChroma, acChroma, &j->dc[1]);
            EncodeJpegBlock(w, j->coefficients[2] + 64 * m, dcChroma, acChroma, &j->dc[2]);
        }
        return;
    }
    TransformStrip<16>(y, kChunk, j->reciprocals[0], j->coefficients[0]);
    TransformStrip<16>(y + 8 * kChunk, kChunk, j->reciprocals[0], j->coefficients[1]);
    HalvePlane(cb, j->halved[0]);
    HalvePlane(cr, j->halved[1]);
    TransformStrip<8>(j->halved[0], kChunk / 2, j->reciprocals[1], j->coefficients[2]);
    TransformStrip<8>(j->halved[1], kChunk / 2, j->reciprocals[1], j->coefficients[3]);
    for (int m = 0; m < mcus; ++m) {
        for (int half = 0; half < 2; ++half) {
            EncodeJpegBlock(w, j->coefficients[half] + 128 * m, dcLuma, acLuma, &j->dc[0]);
            EncodeJpegBlock(w, j->coefficients[half] + 128 * m + 64, dcLuma, acLuma, &j->dc[0]);
        }
        EncodeJpegBlock(w, j->coefficients[2] + 64 * m, dcChroma, acChroma, &j->dc[1]);
        EncodeJpegBlock(w, j->coefficients[3] + 64 * m, dcChroma, acChroma, &j->dc[2]);
    }
}

void PutMarker(std::vector<unsigned char> &o, int marker, const unsigned char *data, size_t size)
{
    o.push_back(0xFF);
    o.push_back((unsigned char)marker);
    o.push_back((unsigned char)((size + 2) >> 8));
    o.push_back((unsigned char)(size + 2));
    o.insert(o.end(), data, data + size);
}

int Subsampled(const RowFile *file) { return file->settings.subsample; }

} // namespace

int JpegBlockRows(const RowFileSettings &s) { return s.subsample ? 16 : 8; }

int StartJpeg(RowFile *file)
{
    const RowFileSettings &s = file->settings;
    JpegState *j = new (std::nothrow) JpegState();
    if (!j) return file->status = ROWS_NO_MEMORY;
    file->jpeg = j;
    ScaleTables(j, s.quality);
    for (int t = 0; t < 4; ++t) BuildCodes(j, t);
    std::vector<unsigned char> o = {0xFF, 0xD8};
    const unsigned dpi = s.dpi > 65535 ? 65535 : (unsigned)std::lround(s.dpi);
    const unsigned char jfif[14] = {'J', 'F', 'I', 'F', 0, 1, 1, 1, (unsigned char)(dpi >> 8), (unsigned char)dpi,
                                    (unsigned char)(dpi >> 8), (unsigned char)dpi, 0, 0};
    PutMarker(o, 0xE0, jfif, sizeof jfif);
    unsigned char dqt[130];
    for (int t = 0; t < 2; ++t) {
        dqt[65 * t] = (unsigned char)t;
        std::memcpy(dqt + 65 * t + 1, j->quant[t], 64);
    }
    PutMarker(o, 0xDB, dqt, sizeof dqt);
    const unsigned char luma = Subsampled(file) ? 0x22 : 0x11;
    const unsigned char sof[15] = {8, (unsigned char)(s.height >> 8), (unsigned char)s.height,
                                   (unsigned char)(s.width >> 8), (unsigned char)s.width, 3, 1, luma, 0, 2, 0x11, 1,
                                   3, 0x11, 1};
    PutMarker(o, 0xC0, sof, sizeof sof);
    for (int t = 0; t < 4; ++t) {
        std::vector<unsigned char> dht = {(unsigned char)((t % 2) << 4 | t / 2)};
        dht.insert(dht.end(), TableCounts(t), TableCounts(t) + 16);
        const std::vector<unsigned char> symbols = TableSymbols(t);
        dht.insert(dht.end(), symbols.begin(), symbols.end());
        PutMarker(o, 0xC4, dht.data(), dht.size());
    }
    if (s.restartRows > 0) {
        const int block = JpegBlockRows(s), across = (s.width + block - 1) / block;
        const unsigned interval = (unsigned)(across * s.restartRows);
        const unsigned char dri[2] = {(unsigned char)(interval >> 8), (unsigned char)interval};
        PutMarker(o, 0xDD, dri, sizeof dri);
    }
    const unsigned char sos[10] = {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0};
    PutMarker(o, 0xDA, sos, sizeof sos);
    return Append(file, o.data(), o.size());
}

// The band's rows as blocks: every row of blocks of the band (the last
// rows of the picture repeated below it), a chunk at a time.
int WriteJpegBand(RowFile *file, const Band &band)
{
    JpegState *j = file->jpeg;
    const RowFileSettings &s = file->settings;
    const int block = JpegBlockRows(s), width = s.width;
    const int across = (width + block - 1) / block, perChunk = kChunk / block;
    const int interval = s.restartRows > 0 ? s.restartRows : 0;
    const size_t blocksPerRow = (size_t)across * (block == 16 ? 6 : 3);
    j->used = 0;
    for (int top = 0; top < band.filled; top += block) {
        if (MakeRoom(j, blocksPerRow)) return file->status = ROWS_NO_MEMORY;
        JpegBits w = {j->bits, j->bitCount, j->out.data() + j->used};
        if (interval && j->mcuRows > 0 && j->mcuRows % interval == 0) {
            FlushJpegBits(w);
            *w.at++ = 0xFF;
            *w.at++ = (unsigned char)(0xD0 + j->restarts % 8);
            ++j->restarts;
            j->dc[0] = j->dc[1] = j->dc[2] = 0;
        }
        const unsigned char *rows[16];
        for (int x0 = 0, m = 0; m < across; m += perChunk, x0 += kChunk) {
            for (int r = 0; r < block; ++r) {
                const int row = top + r < band.filled ? top + r : band.filled - 1;
                rows[r] = band.rows + (size_t)row * file->rowBytes + 3 * (size_t)x0;
            }
            const int count = width - x0 < kChunk ? width - x0 : kChunk;
            EncodeChunk(j, rows, block, count, across - m < perChunk ? across - m : perChunk, w);
        }
        j->bits = w.word;
        j->bitCount = w.count;
        j->used = (size_t)(w.at - j->out.data());
        ++j->mcuRows;
    }
    return Append(file, j->out.data(), j->used);
}

int FinishJpeg(RowFile *file)
{
    JpegState *j = file->jpeg;
    unsigned char end[16];
    JpegBits w = {j->bits, j->bitCount, end};
    FlushJpegBits(w);
    *w.at++ = 0xFF;
    *w.at++ = 0xD9;
    return Append(file, end, (size_t)(w.at - end));
}

void FreeJpeg(RowFile *file)
{
    delete file->jpeg;
    file->jpeg = nullptr;
}
