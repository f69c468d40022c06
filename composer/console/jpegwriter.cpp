// JPEG: baseline, Huffman-coded with the standard tables, the standard
// quantisation tables scaled by the quality as most encoders scale them
// (50 as they stand, 100 all ones), colours as JFIF's YCbCr, 4:4:4 or
// 4:2:0 (chroma averaged over 2 x 2), restart markers every given number of
// rows of blocks.  Each band of rows (a whole number of block rows but for
// the last, whose last row is repeated to fill its blocks) is encoded as it
// comes, so the picture is never held.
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

struct JpegState {
    float reciprocals[2][64];       // per natural position: 1 / (quantiser x the DCT's scale)
    unsigned char quant[2][64];     // in zigzag order, for the file
    unsigned short codes[4][256];   // DC luma, AC luma, DC chroma, AC chroma
    unsigned char sizes[4][256];
    unsigned long long bits;        // bits waiting to be written, bitCount of them
    int bitCount;
    int dc[3];
    int mcuRows;                    // block rows written so far
    int restarts;                   // markers written
    std::vector<unsigned char> out; // the band's bytes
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
void ZigzagOrder(int *natural)
{
    int k = 0;
    for (int d = 0; d < 15; ++d) {
        const int low = d < 8 ? 0 : d - 7, high = d < 8 ? d : 7;
        for (int i = 0; i <= high - low; ++i) {
            const int row = d % 2 ? low + i : high - i;
            natural[k++] = row * 8 + (d - row);
        }
    }
}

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
        for (int i = 0; i < counts[length - 1]; ++i, ++k, ++code) {
            j->codes[table][symbols[k]] = (unsigned short)code;
            j->sizes[table][symbols[k]] = (unsigned char)length;
        }
        code <<= 1;
    }
}

const float kAanScale[8] = {1.0f, 1.387039845f, 1.306562965f, 1.175875602f, 1.0f, 0.785694958f, 0.541196100f,
                            0.275899379f};

void ScaleTables(JpegState *j, int quality, const int *natural)
{
    if (quality < 1) quality = 1;
    if (quality > 100) quality = 100;
    const int scale = quality < 50 ? 5000 / quality : 200 - 2 * quality;
    for (int t = 0; t < 2; ++t) {
        const unsigned char *base = t == 0 ? kLumaQuant : kChromaQuant;
        for (int k = 0; k < 64; ++k) {
            const int n = natural[k];
            int q = (base[n] * scale + 50) / 100;
            q = q < 1 ? 1 : q > 255 ? 255 : q;
            j->quant[t][k] = (unsigned char)q;
            j->reciprocals[t][n] = 1.0f / ((float)q * kAanScale[n / 8] * kAanScale[n % 8] * 8.0f);
        }
    }
}

// The forward DCT of a block in place (the Arai-Agui-Nakajima factoring:
// results scaled by kAanScale per row and column and by 8, which the
// reciprocals take out).
void ForwardDct(float *d)
{
    for (int pass = 0; pass < 2; ++pass) {
        for (int i = 0; i < 8; ++i) {
            float *p = pass == 0 ? d + 8 * i : d + i;
            const int s = pass == 0 ? 1 : 8;
            const float t0 = p[0] + p[7 * s], t7 = p[0] - p[7 * s], t1 = p[s] + p[6 * s], t6 = p[s] - p[6 * s];
            const float t2 = p[2 * s] + p[5 * s], t5 = p[2 * s] - p[5 * s], t3 = p[3 * s] + p[4 * s],
                        t4 = p[3 * s] - p[4 * s];
            float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
            p[0] = t10 + t11;
            p[4 * s] = t10 - t11;
            const float z1 = (t12 + t13) * 0.707106781f;
            p[2 * s] = t13 + z1;
            p[6 * s] = t13 - z1;
            t10 = t4 + t5;
            t11 = t5 + t6;
            t12 = t6 + t7;
            const float z5 = (t10 - t12) * 0.382683433f, z2 = 0.541196100f * t10 + z5, z4 = 1.306562965f * t12 + z5,
                        z3 = t11 * 0.707106781f;
            const float z11 = t7 + z3, z13 = t7 - z3;
            p[5 * s] = z13 + z2;
            p[3 * s] = z13 - z2;
            p[s] = z11 + z4;
            p[7 * s] = z11 - z4;
        }
    }
}

void PutBits(JpegState *j, unsigned value, int count)
{
    j->bits = j->bits << count | (value & ((1u << count) - 1));
    j->bitCount += count;
    if (j->bitCount < 32) return;
    while (j->bitCount >= 8) {
        const unsigned char b = (unsigned char)(j->bits >> (j->bitCount - 8));
        j->out.push_back(b);
        if (b == 0xFF) j->out.push_back(0);   // a data byte 0xFF is followed by 0
        j->bitCount -= 8;
    }
}

// Writes every whole byte waiting, then pads the last one with ones (at a
// restart or the end).
void FlushBits(JpegState *j)
{
    while (j->bitCount >= 8) {
        const unsigned char b = (unsigned char)(j->bits >> (j->bitCount - 8));
        j->out.push_back(b);
        if (b == 0xFF) j->out.push_back(0);
        j->bitCount -= 8;
    }
    if (j->bitCount > 0) {
        const unsigned char b = (unsigned char)((j->bits << (8 - j->bitCount) | ((1u << (8 - j->bitCount)) - 1)) & 0xFF);
        j->out.push_back(b);
        if (b == 0xFF) j->out.push_back(0);
        j->bitCount = 0;
    }
}

int Category(int v)
{
    int n = 0;
    for (unsigned a = (unsigned)(v < 0 ? -v : v); a; a >>= 1) ++n;
    return n;
}

void PutValue(JpegState *j, int v, int size)
{
    if (size) PutBits(j, (unsigned)(v < 0 ? v - 1 : v), size);
}

void EncodeBlock(JpegState *j, float *block, int chroma, int component, const int *natural)
{
    ForwardDct(block);
    int q[64];
    for (int k = 0; k < 64; ++k) {
        const int n = natural[k];
        const float v = block[n] * j->reciprocals[chroma][n];
        q[k] = (int)(v + (v < 0 ? -0.5f : 0.5f));   // to nearest, halves away from 0
    }
    const int dcTable = chroma ? 2 : 0, acTable = chroma ? 3 : 1;
    const int diff = q[0] - j->dc[component], size = Category(diff);
    j->dc[component] = q[0];
    PutBits(j, j->codes[dcTable][size], j->sizes[dcTable][size]);
    PutValue(j, diff, size);
    int run = 0;
    for (int k = 1; k < 64; ++k) {
        if (q[k] == 0) {
            ++run;
            continue;
        }
        for (; run > 15; run -= 16) PutBits(j, j->codes[acTable][0xF0], j->sizes[acTable][0xF0]);
        const int s = Category(q[k]);
        PutBits(j, j->codes[acTable][run * 16 + s], j->sizes[acTable][run * 16 + s]);
        PutValue(j, q[k], s);
        run = 0;
    }
    if (run) PutBits(j, j->codes[acTable][0], j->sizes[acTable][0]);
}

const int *Natural()
{
    static int natural[64];
    static bool made = false;
    if (!made) {
        ZigzagOrder(natural);
        made = true;
    }
    return natural;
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
    const int *natural = Natural();
    ScaleTables(j, s.quality, natural);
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
// rows of the picture repeated below it), each MCU its Y blocks and then Cb
// and Cr.
int WriteJpegBand(RowFile *file, const Band &band)
{
    JpegState *j = file->jpeg;
    const RowFileSettings &s = file->settings;
    const int block = JpegBlockRows(s), sub = Subsampled(file), width = s.width;
    const int *natural = Natural();
    const int across = (width + block - 1) / block;
    const int interval = s.restartRows > 0 ? s.restartRows : 0;
    j->out.clear();
    std::vector<float> y((size_t)block * 8 * across * (block / 8)), cb(y.size()), cr(y.size());
    const size_t planeWidth = (size_t)across * block;
    for (int top = 0; top < band.filled; top += block) {
        if (interval && j->mcuRows > 0 && j->mcuRows % interval == 0) {
            FlushBits(j);
            j->out.push_back(0xFF);
            j->out.push_back((unsigned char)(0xD0 + j->restarts % 8));
            ++j->restarts;
            j->dc[0] = j->dc[1] = j->dc[2] = 0;
        }
        // The block row's colours, level-shifted, edges repeated.
        for (int r = 0; r < block; ++r) {
            const int row = top + r < band.filled ? top + r : band.filled - 1;
            const unsigned char *p = band.rows + (size_t)row * file->rowBytes;
            for (size_t x = 0; x < planeWidth; ++x) {
                const unsigned char *q = p + 3 * (x < (size_t)width ? x : (size_t)width - 1);
                const float R = q[0], G = q[1], B = q[2];
                const size_t at = (size_t)r * planeWidth + x;
                y[at] = 0.299f * R + 0.587f * G + 0.114f * B - 128.0f;
                cb[at] = -0.168736f * R - 0.331264f * G + 0.5f * B;
                cr[at] = 0.5f * R - 0.418688f * G - 0.081312f * B;
            }
        }
        float b[64];
        for (int mx = 0; mx < across; ++mx) {
            const size_t left = (size_t)mx * block;
            for (int by = 0; by < block / 8; ++by)
                for (int bx = 0; bx < block / 8; ++bx) {
                    for (int k = 0; k < 64; ++k) b[k] = y[(size_t)(by * 8 + k / 8) * planeWidth + left + bx * 8 + k % 8];
                    EncodeBlock(j, b, 0, 0, natural);
                }
            for (int c = 0; c < 2; ++c) {
                const std::vector<float> &plane = c == 0 ? cb : cr;
                for (int k = 0; k < 64; ++k) {
                    const size_t r = (size_t)(k / 8), x = left + (size_t)(k % 8);
                    b[k] = sub ? (plane[2 * r * planeWidth + 2 * (x - left) + left] +
                                  plane[2 * r * planeWidth + 2 * (x - left) + left + 1] +
                                  plane[(2 * r + 1) * planeWidth + 2 * (x - left) + left] +
                                  plane[(2 * r + 1) * planeWidth + 2 * (x - left) + left + 1]) /
                                     4.0f
                               : plane[r * planeWidth + x];
                }
                EncodeBlock(j, b, 1, 1 + c, natural);
            }
        }
        ++j->mcuRows;
    }
    return Append(file, j->out.data(), j->out.size());
}

int FinishJpeg(RowFile *file)
{
    JpegState *j = file->jpeg;
    j->out.clear();
    FlushBits(j);
    j->out.push_back(0xFF);
    j->out.push_back(0xD9);
    return Append(file, j->out.data(), j->out.size());
}

void FreeJpeg(RowFile *file)
{
    delete file->jpeg;
    file->jpeg = nullptr;
}
