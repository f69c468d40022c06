// PNG rows: every colour type and bit depth, every filter, the image data
// inflated through zlib a row at a time as the chunks come; an interlaced
// picture is read whole (its last pass holds every other row).  Colour-key
// and palette transparency and alpha are laid over black as the codec
// draws them.
#include "composer/console/readers/readerformats.h"

#include <cstdlib>
#include <cstring>
#include <zlib.h>

namespace {

enum { GREY = 0, RGB = 2, PALETTE = 3, GREY_ALPHA = 4, RGBA = 6 };
const size_t kInputBytes = 1 << 16;

struct PngState {
    int depth, colorType, interlaced;
    int channels;
    size_t rowBytes;            // bytes of a full row, without its filter byte
    int pixelBytes;             // the filters' distance, at least 1
    uint32_t palette[256];      // words, alpha laid over black
    int hasKey;                 // a colour key (grey or RGB, at full depth)
    unsigned key[3];
    long long chunkLeft;        // bytes of the current image data chunk still to read
    long long dataAt;           // the next image data byte in the file
    uLong chunkCrc;
    int dataEnded;
    z_stream zs;
    int zsOpen;
    unsigned char *input;
    unsigned char *row, *previous;  // filter byte + row bytes each
    int rowsDone;
    uint32_t *whole;            // interlaced: every row as words
};

int ClaimsPng(const unsigned char *head, size_t bytes)
{
    return bytes >= 8 && std::memcmp(head, "\x89PNG\r\n\x1A\n", 8) == 0;
}

// The chunk at `at`: its length and type; 0 when the file ends inside its header.
int ChunkAt(RowReader *r, long long at, uint32_t *length, char type[5])
{
    unsigned char h[8];
    if (!ReadFileAt(r, at, h, 8)) return 0;
    *length = Be32At(h);
    std::memcpy(type, h + 4, 4);
    type[4] = 0;
    return 1;
}

// A whole small chunk's data, its check verified; READER_OK or the verdict.
int ReadSmallChunk(RowReader *r, long long at, uint32_t length, const char *type, unsigned char *into, ReaderOutcome *o)
{
    unsigned char crc[4];
    if (!ReadFileAt(r, at + 8, into, length) || !ReadFileAt(r, at + 8 + length, crc, 4))
        return Refuse(o, READER_TRUNCATED, "it ends inside its %s chunk", type);
    uLong check = crc32(crc32(0L, reinterpret_cast<const Bytef *>(type), 4), into, length);
    if (check != Be32At(crc)) return Refuse(o, READER_MALFORMED, "its %s chunk fails its check", type);
    return READER_OK;
}

int ValidDepth(int colorType, int depth)
{
    switch (colorType) {
    case GREY: return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case PALETTE: return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case RGB: case GREY_ALPHA: case RGBA: return depth == 8 || depth == 16;
    default: return 0;
    }
}

int ReadPngHeader(RowReader *r, PngState *s, ReaderOutcome *o)
{
    uint32_t length;
    char type[5];
    unsigned char d[13];
    if (!ChunkAt(r, 8, &length, type)) return Refuse(o, READER_TRUNCATED, "it ends inside its header");
    if (std::strcmp(type, "IHDR") != 0 || length != 13) return Refuse(o, READER_MALFORMED, "it does not start with a header chunk");
    int verdict = ReadSmallChunk(r, 8, length, type, d, o);
    if (verdict != READER_OK) return verdict;
    const uint32_t width = Be32At(d), height = Be32At(d + 4);
    s->depth = d[8];
    s->colorType = d[9];
    if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF)
        return Refuse(o, READER_MALFORMED, "its size is %u x %u", width, height);
    if (!ValidDepth(s->colorType, s->depth))
        return Refuse(o, READER_MALFORMED, "colour type %d with %d bits a sample", s->colorType, s->depth);
    if (d[10] != 0) return Refuse(o, READER_UNSUPPORTED, "compression method %d is not read here", d[10]);
    if (d[11] != 0) return Refuse(o, READER_UNSUPPORTED, "filter method %d is not read here", d[11]);
    if (d[12] > 1) return Refuse(o, READER_UNSUPPORTED, "interlace method %d is not read here", d[12]);
    r->width = (int)width;
    r->height = (int)height;
    s->interlaced = d[12];
    static const int channelsOf[7] = {1, 0, 3, 1, 2, 0, 4};
    s->channels = channelsOf[s->colorType];
    const unsigned long long bits = (unsigned long long)width * s->channels * s->depth;
    s->rowBytes = (size_t)((bits + 7) / 8);
    s->pixelBytes = s->channels * s->depth >= 8 ? s->channels * s->depth / 8 : 1;
    return READER_OK;
}

// The chunks up to the first image data: the colour table and the
// transparency; the data then stands at its first chunk.
int ReadChunksBeforeData(RowReader *r, PngState *s, ReaderOutcome *o)
{
    // Indices past the colour table draw as nothing, as the codec draws them.
    for (int i = 0; i < 256; ++i) s->palette[i] = 0;
    unsigned char rgb[768] = {}, alpha[256];
    int paletteCount = 0;
    long long at = 8 + 12 + 13;
    for (;;) {
        uint32_t length;
        char type[5];
        if (!ChunkAt(r, at, &length, type)) return Refuse(o, READER_TRUNCATED, "it ends before its image data");
        if (length > 0x7FFFFFFF || (long long)length + 12 > r->fileBytes - at)
            return Refuse(o, READER_TRUNCATED, "it ends inside its %.4s chunk", type);
        if (std::strcmp(type, "IDAT") == 0) {
            s->chunkLeft = length;
            s->chunkCrc = crc32(0L, reinterpret_cast<const Bytef *>(type), 4);
            s->dataAt = at + 8;
            return READER_OK;
        }
        if (std::strcmp(type, "IEND") == 0) return Refuse(o, READER_MALFORMED, "it has no image data");
        if (std::strcmp(type, "PLTE") == 0) {
            if (length > 768 || length % 3) return Refuse(o, READER_MALFORMED, "a colour table of %u bytes", length);
            const int verdict = ReadSmallChunk(r, at, length, type, rgb, o);
            if (verdict != READER_OK) return verdict;
            paletteCount = (int)length / 3;
            for (int i = 0; i < paletteCount; ++i) s->palette[i] = OpaqueWord(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]);
        } else if (std::strcmp(type, "tRNS") == 0 && length <= 256) {
            const int verdict = ReadSmallChunk(r, at, length, type, alpha, o);
            if (verdict != READER_OK) return verdict;
            if (s->colorType == PALETTE) {
                for (uint32_t i = 0; i < length && (int)i < paletteCount; ++i)
                    s->palette[i] = WordOverBlack(rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2], alpha[i]);
            } else if (s->colorType == GREY && length >= 2) {
                s->hasKey = 1;
                s->key[0] = Be16At(alpha);
            } else if (s->colorType == RGB && length >= 6) {
                s->hasKey = 1;
                for (int c = 0; c < 3; ++c) s->key[c] = Be16At(alpha + 2 * c);
            }
        }
        at += 12 + (long long)length;
    }
}

// More image data into the input: its bytes, 0 after the last data chunk,
// -1 after the outcome (truncated, or a chunk that fails its check).
long long FillInput(RowReader *r, PngState *s, ReaderOutcome *o)
{
    while (s->chunkLeft == 0) {
        if (s->dataEnded) return 0;
        unsigned char crc[4];
        if (!ReadFileAt(r, s->dataAt, crc, 4)) return Refuse(o, READER_TRUNCATED, "it ends inside its image data"), -1;
        if (Be32At(crc) != s->chunkCrc) return Refuse(o, READER_MALFORMED, "an image data chunk fails its check"), -1;
        uint32_t length;
        char type[5];
        if (!ChunkAt(r, s->dataAt + 4, &length, type)) return Refuse(o, READER_TRUNCATED, "it ends after its image data"), -1;
        if (std::strcmp(type, "IDAT") != 0) {
            s->dataEnded = 1;
            return 0;
        }
        if (length > 0x7FFFFFFF || (long long)length + 4 > r->fileBytes - (s->dataAt + 12))
            return Refuse(o, READER_TRUNCATED, "it ends inside its image data"), -1;
        s->chunkLeft = length;
        s->chunkCrc = crc32(0L, reinterpret_cast<const Bytef *>(type), 4);
        s->dataAt += 12;
    }
    const size_t n = s->chunkLeft < (long long)kInputBytes ? (size_t)s->chunkLeft : kInputBytes;
    if (!ReadFileAt(r, s->dataAt, s->input, n)) return Refuse(o, READER_TRUNCATED, "it ends inside its image data"), -1;
    s->chunkCrc = crc32(s->chunkCrc, s->input, (uInt)n);
    s->dataAt += (long long)n;
    s->chunkLeft -= (long long)n;
    s->zs.next_in = s->input;
    s->zs.avail_in = (uInt)n;
    return (long long)n;
}

// The next `bytes` inflated bytes (a filtered row) into `into`; 0, or 1
// after the outcome.
int InflateRow(RowReader *r, PngState *s, unsigned char *into, size_t bytes, int y, ReaderOutcome *o)
{
    s->zs.next_out = into;
    s->zs.avail_out = (uInt)bytes;
    while (s->zs.avail_out) {
        if (s->zs.avail_in == 0) {
            const long long n = FillInput(r, s, o);
            if (n < 0) return 1;
            if (n == 0) return Refuse(o, READER_TRUNCATED, "its image data ends before row %d", y), 1;
        }
        const int z = inflate(&s->zs, Z_NO_FLUSH);
        if (z == Z_STREAM_END && s->zs.avail_out)
            return Refuse(o, READER_TRUNCATED, "its compressed data ends before row %d", y), 1;
        if (z != Z_OK && z != Z_STREAM_END && z != Z_BUF_ERROR)
            return Refuse(o, READER_MALFORMED, "its compressed data is damaged at row %d", y), 1;
        if (z == Z_STREAM_END) break;
    }
    return 0;
}

unsigned char Paeth(int a, int b, int c)
{
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return (unsigned char)(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Undoes the row's filter (its first byte) against the row above; 0, or 1
// for a filter that does not exist.
int Unfilter(unsigned char *row, const unsigned char *above, size_t bytes, int distance)
{
    unsigned char *p = row + 1;
    const unsigned char *u = above + 1;
    const size_t d = (size_t)distance;
    switch (row[0]) {
    case 0: break;
    case 1: for (size_t i = d; i < bytes; ++i) p[i] = (unsigned char)(p[i] + p[i - d]); break;
    case 2: for (size_t i = 0; i < bytes; ++i) p[i] = (unsigned char)(p[i] + u[i]); break;
    case 3:
        for (size_t i = 0; i < bytes; ++i) p[i] = (unsigned char)(p[i] + ((i >= d ? p[i - d] : 0) + u[i]) / 2);
        break;
    case 4:
        for (size_t i = 0; i < bytes; ++i)
            p[i] = (unsigned char)(p[i] + Paeth(i >= d ? p[i - d] : 0, u[i], i >= d ? u[i - d] : 0));
        break;
    default: return 1;
    }
    return 0;
}

// A 16-bit sample as the codec reduces it.
inline unsigned Reduce16(unsigned v) { return v >> 8; }

// Sample i of a row of samples of fewer than 8 bits.
inline unsigned SmallSample(const unsigned char *raw, size_t i, int depth)
{
    const size_t bit = i * (size_t)depth;
    return raw[bit / 8] >> (8 - depth - (int)(bit % 8)) & ((1u << depth) - 1);
}

// `count` pixels of an unfiltered row into words.
void RowToWords(const PngState &s, const unsigned char *raw, int count, uint32_t *out)
{
    const int depth = s.depth;
    switch (s.colorType) {
    case PALETTE:
        for (int x = 0; x < count; ++x) out[x] = s.palette[depth == 8 ? raw[x] : SmallSample(raw, (size_t)x, depth)];
        break;
    case GREY:
        for (int x = 0; x < count; ++x) {
            const unsigned v = depth == 16 ? Be16At(raw + 2 * x) : depth == 8 ? raw[x] : SmallSample(raw, (size_t)x, depth);
            const unsigned g = depth == 16 ? Reduce16(v) : v * (255u / ((1u << depth) - 1));
            out[x] = s.hasKey && v == s.key[0] ? WordOverBlack(g, g, g, 0) : OpaqueWord(g, g, g);
        }
        break;
    case RGB:
        for (int x = 0; x < count; ++x) {
            unsigned c[3];
            for (int k = 0; k < 3; ++k) c[k] = depth == 16 ? Be16At(raw + 6 * x + 2 * k) : raw[3 * x + k];
            const int keyed = s.hasKey && c[0] == s.key[0] && c[1] == s.key[1] && c[2] == s.key[2];
            if (depth == 16)
                for (int k = 0; k < 3; ++k) c[k] = Reduce16(c[k]);
            out[x] = keyed ? WordOverBlack(c[0], c[1], c[2], 0) : OpaqueWord(c[0], c[1], c[2]);
        }
        break;
    case GREY_ALPHA:
        for (int x = 0; x < count; ++x) {
            const unsigned g = depth == 16 ? Reduce16(Be16At(raw + 4 * x)) : raw[2 * x];
            const unsigned a = depth == 16 ? Reduce16(Be16At(raw + 4 * x + 2)) : raw[2 * x + 1];
            out[x] = WordOverBlack(g, g, g, a);
        }
        break;
    default:
        for (int x = 0; x < count; ++x) {
            unsigned c[4];
            for (int k = 0; k < 4; ++k) c[k] = depth == 16 ? Reduce16(Be16At(raw + 8 * x + 2 * k)) : raw[4 * x + k];
            out[x] = WordOverBlack(c[0], c[1], c[2], c[3]);
        }
        break;
    }
}

// The next filtered row of `bytes` inflated and unfiltered into s->row
// against s->previous; 0, or 1 after the outcome.
int NextRow(RowReader *r, PngState *s, size_t bytes, int y, ReaderOutcome *o)
{
    unsigned char *swap = s->previous;
    s->previous = s->row;
    s->row = swap;
    if (InflateRow(r, s, s->row, bytes + 1, y, o)) return 1;
    if (Unfilter(s->row, s->previous, bytes, s->pixelBytes))
        return Refuse(o, READER_MALFORMED, "row %d has filter %d", y, s->row[0]), 1;
    return 0;
}

// Every pass of an interlaced picture into the whole picture's words.
int ReadInterlaced(RowReader *r, PngState *s, ReaderOutcome *o)
{
    static const int x0[7] = {0, 4, 0, 2, 0, 1, 0}, y0[7] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[7] = {8, 8, 4, 4, 2, 2, 1}, dy[7] = {8, 8, 8, 4, 4, 2, 2};
    s->whole = static_cast<uint32_t *>(AllocateRows(r, 4ULL * r->width * (unsigned long long)r->height, o));
    uint32_t *words = static_cast<uint32_t *>(AllocateRows(r, 4ULL * r->width, o));
    int failed = !s->whole || !words;
    for (int pass = 0; pass < 7 && !failed; ++pass) {
        const int pw = (r->width - x0[pass] + dx[pass] - 1) / dx[pass];
        const int ph = (r->height - y0[pass] + dy[pass] - 1) / dy[pass];
        if (pw <= 0 || ph <= 0) continue;
        const size_t bytes = (size_t)(((unsigned long long)pw * s->channels * s->depth + 7) / 8);
        std::memset(s->row, 0, s->rowBytes + 1);   // the pass's first row has none above it
        for (int j = 0; j < ph && !failed; ++j) {
            const int y = y0[pass] + j * dy[pass];
            failed = NextRow(r, s, bytes, y, o);
            if (failed) break;
            RowToWords(*s, s->row + 1, pw, words);
            uint32_t *dest = s->whole + (size_t)y * (size_t)r->width;
            for (int i = 0; i < pw; ++i) dest[x0[pass] + (size_t)i * dx[pass]] = words[i];
        }
    }
    std::free(words);
    return failed;
}

int OpenPng(RowReader *r, ReaderOutcome *o)
{
    PngState *s = static_cast<PngState *>(std::calloc(1, sizeof(PngState)));
    if (!s) return Refuse(o, READER_TOO_LARGE, "no memory to open it");
    r->state = s;
    int verdict = ReadPngHeader(r, s, o);
    if (verdict == READER_OK) verdict = ReadChunksBeforeData(r, s, o);
    if (verdict != READER_OK) return verdict;
    s->input = static_cast<unsigned char *>(std::malloc(kInputBytes));
    s->row = static_cast<unsigned char *>(AllocateRows(r, s->rowBytes + 1, o));
    if (s->row) s->previous = static_cast<unsigned char *>(AllocateRows(r, s->rowBytes + 1, o));
    if (!s->input || !s->row || !s->previous) return o->verdict == READER_TOO_LARGE ? READER_TOO_LARGE : Refuse(o, READER_TOO_LARGE, "no memory for its rows");
    std::memset(s->row, 0, s->rowBytes + 1);
    if (inflateInit(&s->zs) != Z_OK) return Refuse(o, READER_TOO_LARGE, "no memory for its rows");
    s->zsOpen = 1;
    if (s->interlaced && ReadInterlaced(r, s, o)) return o->verdict;
    return READER_OK;
}

int ReadPngRow(RowReader *r, int y, unsigned *out, ReaderOutcome *o)
{
    PngState *s = static_cast<PngState *>(r->state);
    if (s->interlaced) {
        std::memcpy(out, s->whole + (size_t)y * (size_t)r->width, 4 * (size_t)r->width);
        return 0;
    }
    for (; s->rowsDone <= y; ++s->rowsDone)
        if (NextRow(r, s, s->rowBytes, s->rowsDone, o)) return 1;
    RowToWords(*s, s->row + 1, r->width, out);
    return 0;
}

void ClosePng(RowReader *r)
{
    PngState *s = static_cast<PngState *>(r->state);
    if (s) {
        if (s->zsOpen) inflateEnd(&s->zs);
        std::free(s->input);
        std::free(s->row);
        std::free(s->previous);
        std::free(s->whole);
    }
    std::free(s);
    r->state = nullptr;
}

} // namespace

const ReaderFormat PngReaderFormat = {"PNG", ClaimsPng, OpenPng, ReadPngRow, ClosePng};
