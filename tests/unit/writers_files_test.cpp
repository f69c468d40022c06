// The streamed BMP, TIFF and PNG writers, read back by independent decoders
// (PIL, with pngcheck and tiffinfo), the layouts at their limits, and the
// failures of the sink.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include <unistd.h>
#include <zlib.h>

#include "composer/console/rowwriter.h"
#include "composer/console/workpool.h"
#include "zulkan.h"

namespace {

// A file in memory: bytes land at their offset; fails once more than limit
// bytes would have been written in all.
struct MemorySink {
    std::vector<unsigned char> bytes;
    unsigned long long written = 0;
    unsigned long long limit = ~0ULL;
};

int WriteToMemory(void *context, unsigned long long offset, const void *bytes, size_t size)
{
    MemorySink *sink = static_cast<MemorySink *>(context);
    if (sink->written + size > sink->limit) return 1;
    sink->written += size;
    if (sink->bytes.size() < offset + size) sink->bytes.resize(offset + size);
    std::memcpy(sink->bytes.data() + offset, bytes, size);
    return 0;
}

// The PNG filters' predictions of a byte from the one to its left (a),
// above (b) and above left (c), as the format defines them.
int Paeth(int a, int b, int c)
{
    int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A picture whose channels all vary, row to row and column to column: even
// rows are noise, each odd row is made for one PNG filter to win it over the
// noise above (in turn None, Sub, Up, Average, Paeth), so that a writer that
// chooses filters well uses all five and a wrong filter shows in the pixels.
std::vector<unsigned> Picture(int width, int height)
{
    const size_t bytes = (size_t)width * 3;
    std::vector<unsigned char> rgb(bytes * height);
    unsigned seed = 12345;
    for (int y = 0; y < height; y++) {
        unsigned char *row = rgb.data() + bytes * y;
        const int filter = y % 2 == 0 ? -1 : (y / 2) % 5;
        for (size_t i = 0; i < bytes; i++) {
            const int a = i >= 3 ? row[i - 3] : 0, b = y > 0 ? row[i - bytes] : 0;
            const int c = i >= 3 && y > 0 ? row[i - bytes - 3] : 0;
            int v;
            switch (filter) {
            case 0: v = (int)(i / 3) % 2; break;   // small: no prediction beats the bytes themselves
            case 1: v = a + 1; break;
            case 2: v = b; break;
            case 3: v = (a + b) >> 1; break;
            case 4: v = Paeth(a, b, c); break;
            default: seed = seed * 1103515245u + 12345u; v = (int)(seed >> 16);
            }
            row[i] = (unsigned char)v;
        }
    }
    std::vector<unsigned> words((size_t)width * height);
    for (size_t p = 0; p < words.size(); p++)
        words[p] = (unsigned)rgb[3 * p] << 16 | (unsigned)rgb[3 * p + 1] << 8 | rgb[3 * p + 2];
    return words;
}

RowFileSettings Settings(int format, int width, int height, int threads = 1, int compress = 0, int bigTiff = 0)
{
    RowFileSettings s = {};
    s.format = format;
    s.width = width;
    s.height = height;
    s.dpi = 301.5;
    s.compress = compress;
    s.threads = threads;
    s.bigTiff = bigTiff;
    return s;
}

// Writes the picture through the writer, rows handed over in chunks of 1,
// 2, 3, ... rows (so chunks and bands never line up); the first rowsGiven
// rows only.  ROWS_DONE with the file in sink.
int WriteFile(const RowFileSettings &s, const std::vector<unsigned> &words, MemorySink *sink, int rowsGiven = -1)
{
    int status = ROWS_DONE;
    RowFile *file = StartRowFile(s, ByteSink{sink, WriteToMemory}, &status);
    if (!file) return status;
    if (rowsGiven < 0) rowsGiven = s.height;
    for (int y = 0, chunk = 1; y < rowsGiven && status == ROWS_DONE; y += chunk, chunk++) {
        int rows = chunk < rowsGiven - y ? chunk : rowsGiven - y;
        status = WriteRowFileRows(file, words.data() + (size_t)y * s.width, rows, (size_t)s.width);
    }
    if (status == ROWS_DONE) status = FinishRowFile(file);
    FreeRowFile(file);
    return status;
}

struct Decoded {
    int width = 0, height = 0;
    double xdpi = 0, ydpi = 0;
    std::string format;
    std::vector<unsigned> words;
    std::string error;
};

std::string TempPath(const char *name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zul_writers_" + std::to_string(getpid()) + "_" + name;
}

Decoded DecodeIndependently(const std::vector<unsigned char> &bytes, const char *name)
{
    Decoded d;
    std::string file = TempPath(name), result = file + ".decoded";
    FILE *f = std::fopen(file.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
        d.error = "cannot write " + file;
        if (f) std::fclose(f);
        return d;
    }
    std::fclose(f);
    std::string command = "/usr/bin/python3 " ZUL_TEST_SOURCE_DIR "/tests/unit/writers_decode.py " + file + " " +
                          result + " 2>&1";
    FILE *p = popen(command.c_str(), "r");
    char text[4000];
    size_t n = p ? std::fread(text, 1, sizeof text - 1, p) : 0;
    text[n] = 0;
    int rc = p ? pclose(p) : -1;
    std::remove(file.c_str());
    if (rc != 0) {
        d.error = "decoder: " + std::string(text);
        std::remove(result.c_str());
        return d;
    }
    FILE *r = std::fopen(result.c_str(), "rb");
    char kind[32] = "";
    if (!r || std::fscanf(r, "%d %d %lf %lf %31s", &d.width, &d.height, &d.xdpi, &d.ydpi, kind) != 5 ||
        std::fgetc(r) != '\n') {
        d.error = "no result from the decoder";
    } else {
        d.format = kind;
        std::vector<unsigned char> rgb((size_t)d.width * d.height * 3);
        if (std::fread(rgb.data(), 1, rgb.size(), r) != rgb.size()) d.error = "short result from the decoder";
        d.words.resize((size_t)d.width * d.height);
        for (size_t i = 0; i < d.words.size(); i++)
            d.words[i] = ((unsigned)rgb[3 * i] << 16) | ((unsigned)rgb[3 * i + 1] << 8) | rgb[3 * i + 2];
    }
    if (r) std::fclose(r);
    std::remove(result.c_str());
    return d;
}

// First differing pixel as text, or "".
std::string FirstDifference(const std::vector<unsigned> &want, const std::vector<unsigned> &got, int width)
{
    if (want.size() != got.size()) return "sizes differ";
    for (size_t i = 0; i < want.size(); i++)
        if (want[i] != got[i]) {
            char text[100];
            std::snprintf(text, sizeof text, "(%d, %d): %06x, want %06x", (int)(i % width), (int)(i / width), got[i],
                          want[i]);
            return text;
        }
    return "";
}

struct FileCase {
    const char *name;
    int format, width, height, threads, compress, bigTiff;
    const char *decodedAs;
};

// Small and asymmetric; odd widths for BMP's padding; pictures of several
// pieces and bands (700 x 2500: 5 pieces of 1 MiB, bands of 4 pieces for
// BMP and of 2 per thread for deflate).
const FileCase FILE_CASES[] = {
    {"bmp_1x1", ZUL_FORMAT_BMP, 1, 1, 1, 0, 0, "BMP"},
    {"bmp_7x5", ZUL_FORMAT_BMP, 7, 5, 1, 0, 0, "BMP"},
    {"bmp_bands", ZUL_FORMAT_BMP, 701, 2500, 1, 0, 0, "BMP"},
    {"tiff_1x1", ZUL_FORMAT_TIFF, 1, 1, 1, 0, 0, "TIFF"},
    {"tiff_13x3", ZUL_FORMAT_TIFF, 13, 3, 1, 0, 0, "TIFF"},
    {"tiff_bands", ZUL_FORMAT_TIFF, 700, 2500, 1, 0, 0, "TIFF"},
    {"tiff_deflate", ZUL_FORMAT_TIFF, 13, 3, 1, 1, 0, "TIFF"},
    {"tiff_deflate_bands", ZUL_FORMAT_TIFF, 700, 2500, 3, 1, 0, "TIFF"},
    {"bigtiff", ZUL_FORMAT_TIFF, 700, 2500, 1, 0, 1, "TIFF"},
    {"bigtiff_small", ZUL_FORMAT_TIFF, 3, 2, 1, 0, 1, "TIFF"},
    {"bigtiff_deflate", ZUL_FORMAT_TIFF, 700, 2500, 4, 1, 1, "TIFF"},
    {"png_1x1", ZUL_FORMAT_PNG, 1, 1, 1, 0, 0, "PNG"},
    {"png_9x4", ZUL_FORMAT_PNG, 9, 4, 1, 0, 0, "PNG"},
    {"png_bands_1", ZUL_FORMAT_PNG, 700, 2500, 1, 0, 0, "PNG"},
    {"png_bands_5", ZUL_FORMAT_PNG, 700, 2500, 5, 0, 0, "PNG"},
};

TEST(WritersFiles, EveryLayoutReadsBackAsTheWrittenPixels)
{
    for (const FileCase &c : FILE_CASES) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned> words = Picture(c.width, c.height);
        MemorySink sink;
        ASSERT_EQ(ROWS_DONE, WriteFile(Settings(c.format, c.width, c.height, c.threads, c.compress, c.bigTiff), words,
                                       &sink));
        Decoded d = DecodeIndependently(sink.bytes, c.name);
        ASSERT_EQ("", d.error);
        EXPECT_EQ(c.decodedAs, d.format);
        ASSERT_EQ(c.width, d.width);
        ASSERT_EQ(c.height, d.height);
        EXPECT_EQ("", FirstDifference(words, d.words, c.width));
        // BMP and PNG keep pixels per metre (11870 for 301.5 dpi).
        double dpi = c.format == ZUL_FORMAT_TIFF ? 301.5 : 11870 * 0.0254;
        EXPECT_NEAR(dpi, d.xdpi, 0.01);
        EXPECT_NEAR(dpi, d.ydpi, 0.01);
        if (c.format == ZUL_FORMAT_TIFF) {
            // The header says which layout it is: 42 classic, 43 BigTIFF.
            EXPECT_EQ(c.bigTiff ? 43 : 42, sink.bytes[2]);
        }
    }
}

TEST(WritersFiles, RowsNeverGivenAreBlack)
{
    for (int format : {ZUL_FORMAT_BMP, ZUL_FORMAT_TIFF, ZUL_FORMAT_PNG}) {
        SCOPED_TRACE(format);
        std::vector<unsigned> words = Picture(11, 9);
        MemorySink sink;
        ASSERT_EQ(ROWS_DONE, WriteFile(Settings(format, 11, 9), words, &sink, 4));
        Decoded d = DecodeIndependently(sink.bytes, "partial");
        ASSERT_EQ("", d.error);
        std::fill(words.begin() + 4 * 11, words.end(), 0u);
        EXPECT_EQ("", FirstDifference(words, d.words, 11));
    }
}

TEST(WritersFiles, PngAndDeflatedTiffAreTheSameBytesForEveryThreadCount)
{
    for (int format : {ZUL_FORMAT_PNG, ZUL_FORMAT_TIFF}) {
        SCOPED_TRACE(format);
        std::vector<unsigned> words = Picture(640, 4000);
        MemorySink one;
        ASSERT_EQ(ROWS_DONE, WriteFile(Settings(format, 640, 4000, 1, 1), words, &one));
        for (int threads : {2, 3, 8, 64}) {
            MemorySink many;
            ASSERT_EQ(ROWS_DONE, WriteFile(Settings(format, 640, 4000, threads, 1), words, &many));
            EXPECT_TRUE(one.bytes == many.bytes) << threads << " threads";
        }
    }
}

// The rows handed over one at a time on one thread, each stored as it
// comes: the order the writers first had.  ROWS_DONE with the file in sink.
int WriteFileRowByRow(const RowFileSettings &s, const std::vector<unsigned> &words, MemorySink *sink)
{
    int status = ROWS_DONE;
    RowFile *file = StartRowFile(s, ByteSink{sink, WriteToMemory}, &status);
    if (!file) return status;
    for (int y = 0; y < s.height && status == ROWS_DONE; y++)
        status = WriteRowFileRows(file, words.data() + (size_t)y * s.width, 1, (size_t)s.width);
    if (status == ROWS_DONE) status = FinishRowFile(file);
    FreeRowFile(file);
    return status;
}

TEST(WritersFiles, RowsStoredOnManyThreadsGiveTheBytesOfOneRowAtATime)
{
    // Chunks of many rows (WriteFile hands over 1, 2, 3, ... rows) are
    // stored over the threads, across bands; an odd width gives
    // BMP its padding, 4:2:0 JPEG its half-size chroma.
    struct Case {
        int format, compress, subsample;
    } cases[] = {{ZUL_FORMAT_BMP, 0, 0},  {ZUL_FORMAT_TIFF, 0, 0}, {ZUL_FORMAT_TIFF, 1, 0},
                 {ZUL_FORMAT_PNG, 0, 0},  {ZUL_FORMAT_JPEG, 0, 0}, {ZUL_FORMAT_JPEG, 0, 1}};
    const int width = 1403, height = 2000;
    std::vector<unsigned> words = Picture(width, height);
    for (const Case &c : cases) {
        RowFileSettings s = Settings(c.format, width, height, 1, c.compress);
        s.quality = 75;
        s.subsample = c.subsample;
        MemorySink old;
        ASSERT_EQ(ROWS_DONE, WriteFileRowByRow(s, words, &old));
        for (int threads : {1, 2, 5, 16}) {
            SCOPED_TRACE("format " + std::to_string(c.format) + (c.compress ? " deflated" : "") +
                         (c.subsample ? " 4:2:0" : "") + ", " + std::to_string(threads) + " threads");
            s.threads = threads;
            s.storeThreads = StartWorkPool(threads);
            MemorySink many;
            ASSERT_EQ(ROWS_DONE, WriteFile(s, words, &many));
            EXPECT_TRUE(old.bytes == many.bytes);
            StopWorkPool(s.storeThreads);
        }
    }
}

TEST(WritersFiles, PngIsDeflatedInSeveralIndependentPieces)
{
    // 640 x 4000 is 7.7 MB of rows: more than one IDAT chunk, each a piece.
    std::vector<unsigned> words = Picture(640, 4000);
    MemorySink sink;
    ASSERT_EQ(ROWS_DONE, WriteFile(Settings(ZUL_FORMAT_PNG, 640, 4000, 4), words, &sink));
    int chunks = 0;
    for (size_t at = 8; at + 8 <= sink.bytes.size();) {
        const unsigned char *b = sink.bytes.data() + at;
        size_t length = ((size_t)b[0] << 24) | ((size_t)b[1] << 16) | ((size_t)b[2] << 8) | b[3];
        if (std::memcmp(b + 4, "IDAT", 4) == 0) chunks++;
        at += length + 12;
    }
    EXPECT_GT(chunks, 2);
}

unsigned Big32(const unsigned char *b)
{
    return (unsigned)b[0] << 24 | (unsigned)b[1] << 16 | (unsigned)b[2] << 8 | b[3];
}

// The data of the PNG's IDAT chunks joined and inflated as one zlib stream
// into *rows.  "" when the stream ends (final block, Adler-32) exactly where
// the data does; what went wrong otherwise.
std::string InflateIdat(const std::vector<unsigned char> &png, std::vector<unsigned char> *rows)
{
    std::vector<unsigned char> data;
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length = Big32(&png[at]);
        if (at + 12 + length > png.size()) return "a chunk runs past the end";
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) data.insert(data.end(), &png[at + 8], &png[at + 8] + length);
        at += 12 + length;
    }
    z_stream z = {};
    if (inflateInit(&z) != Z_OK) return "no inflater";
    unsigned char block[65536];
    z.next_in = data.data();
    z.avail_in = (uInt)data.size();
    int status;
    do {
        z.next_out = block;
        z.avail_out = sizeof block;
        status = inflate(&z, Z_NO_FLUSH);
        rows->insert(rows->end(), block, block + (sizeof block - z.avail_out));
    } while (status == Z_OK);
    const size_t left = z.avail_in;
    inflateEnd(&z);
    if (status != Z_STREAM_END) return "the stream does not end: " + std::to_string(status);
    if (left != 0) return std::to_string(left) + " bytes after the end of the stream";
    return "";
}

// Every row inflates from one complete stream, and every filter wins on
// some row of the picture.
TEST(WritersFiles, PngRowsAreOneCompleteStreamAndUseEveryFilter)
{
    struct Case {
        int width, height, threads;
    } cases[] = {{1, 1, 1}, {9, 4, 1}, {700, 2500, 1}, {700, 2500, 5}, {640, 4000, 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + ", " + std::to_string(c.threads));
        MemorySink sink;
        ASSERT_EQ(ROWS_DONE, WriteFile(Settings(ZUL_FORMAT_PNG, c.width, c.height, c.threads), Picture(c.width, c.height),
                                       &sink));
        std::vector<unsigned char> rows;
        ASSERT_EQ("", InflateIdat(sink.bytes, &rows));
        const size_t rowBytes = 1 + 3 * (size_t)c.width;
        ASSERT_EQ(rowBytes * c.height, rows.size());
        std::array<int, 5> chosen = {};
        for (int y = 0; y < c.height; y++) {
            const unsigned filter = rows[rowBytes * y];
            ASSERT_LT(filter, 5u) << "row " << y;
            chosen[filter]++;
        }
        if (c.height >= 10)
            for (int filter = 0; filter < 5; filter++) EXPECT_GT(chosen[filter], 0) << "filter " << filter;
    }
}

TEST(WritersFiles, BmpPastFourGibibytesIsRefusedAndItsLimitIsExact)
{
    // Width 1: rows of 4 bytes; 54 + 4 h bytes.
    const int largest = (int)((BMP_MAX_FILE_BYTES - 54) / 4);
    EXPECT_EQ(ROWS_DONE, RowFileFits(Settings(ZUL_FORMAT_BMP, 1, largest)));
    EXPECT_EQ(ROWS_TOO_LARGE, RowFileFits(Settings(ZUL_FORMAT_BMP, 1, largest + 1)));
    EXPECT_EQ(ROWS_TOO_LARGE, RowFileFits(Settings(ZUL_FORMAT_BMP, 40000, 40000)));
    // TIFF and PNG hold it.
    EXPECT_EQ(ROWS_DONE, RowFileFits(Settings(ZUL_FORMAT_TIFF, 40000, 40000)));
    EXPECT_EQ(ROWS_DONE, RowFileFits(Settings(ZUL_FORMAT_PNG, 40000, 40000)));
    MemorySink sink;
    int status = ROWS_DONE;
    EXPECT_EQ(nullptr, StartRowFile(Settings(ZUL_FORMAT_BMP, 40000, 40000), ByteSink{&sink, WriteToMemory}, &status));
    EXPECT_EQ(ROWS_TOO_LARGE, status);
    EXPECT_EQ(0u, sink.written);
}

TEST(WritersFiles, TiffTakesTheBigLayoutOnlyPastFourGibibytes)
{
    // 1000 pixels wide: 3000-byte rows, 349-row strips.  1431644 rows are
    // 4294932000 bytes; with the 8-byte header, 4103 strips' offsets and
    // counts (32824 bytes) and the rest of the directory (185 bytes) the file
    // is 4294965017 bytes, one row more passes 2^32 - 1.
    EXPECT_EQ(0, TiffNeedsBigLayout(1000, 1000, 0));
    EXPECT_EQ(0, TiffNeedsBigLayout(1000, 1431644, 0));
    EXPECT_EQ(1, TiffNeedsBigLayout(1000, 1431645, 0));
    EXPECT_EQ(1, TiffNeedsBigLayout(40000, 40000, 0));
    // Deflate's worst case is a little larger than the rows.
    EXPECT_EQ(1, TiffNeedsBigLayout(1000, 1431640, 1));
    EXPECT_EQ(0, TiffNeedsBigLayout(1000, 1400000, 1));
}

// Bytes of a raw classic TIFF as the writer lays it out: the header, the
// rows, a pad byte to the word boundary, the directory of 13 entries and
// its values (bits per sample, two resolutions, and the strips' offsets and
// counts when there are several).
unsigned long long ClassicTiffBytes(int width, int height)
{
    const unsigned long long rowBytes = 3ULL * width, data = rowBytes * height;
    unsigned long long pieceRows = (1u << 20) / rowBytes;
    if (pieceRows < 1) pieceRows = 1;
    if (pieceRows > (unsigned long long)height) pieceRows = height;
    const unsigned long long strips = (height + pieceRows - 1) / pieceRows;
    return 8 + data + (data & 1) + 2 + 13 * 12 + 4 + 6 + 16 + (strips > 1 ? 8 * strips : 0);
}

// The largest classic file is 2^32 - 1 bytes; the layout's sizes are even,
// so the two sizes next to it decide.
TEST(WritersFiles, TiffBigLayoutThresholdIsExactToTheByte)
{
    struct Shape {
        int width, height;
    } written[] = {{1, 1}, {13, 3}, {333, 1051}, {1000, 700}};
    for (const Shape &s : written) {
        MemorySink sink;
        ASSERT_EQ(ROWS_DONE, WriteFile(Settings(ZUL_FORMAT_TIFF, s.width, s.height), Picture(s.width, s.height), &sink));
        EXPECT_EQ(ClassicTiffBytes(s.width, s.height), sink.bytes.size()) << s.width << " x " << s.height;
    }
    ASSERT_EQ(0xFFFFFFFEULL, ClassicTiffBytes(1, 1431644778));
    EXPECT_EQ(0, TiffNeedsBigLayout(1, 1431644778, 0));
    ASSERT_EQ(0x100000000ULL, ClassicTiffBytes(8, 178955597));
    EXPECT_EQ(1, TiffNeedsBigLayout(8, 178955597, 0));
    ASSERT_EQ(0xFFFFFFFEULL, ClassicTiffBytes(2299, 622725));   // odd rows: padded
    EXPECT_EQ(0, TiffNeedsBigLayout(2299, 622725, 0));
    ASSERT_EQ(0x100000000ULL, ClassicTiffBytes(9798, 146116));
    EXPECT_EQ(1, TiffNeedsBigLayout(9798, 146116, 0));
}

// A directory starts on a word boundary: after rows of an odd length a pad
// byte comes first.
TEST(WritersFiles, TiffDirectoryStartsOnAWordBoundary)
{
    struct Case {
        const char *name;
        int width, height, compress, bigTiff;
        unsigned long long directory;   // 0: wherever the deflated strips end
    } cases[] = {
        {"1 x 1", 1, 1, 0, 0, 12},       {"13 x 3", 13, 3, 0, 0, 126},     {"333 x 1051", 333, 1051, 0, 0, 1049958},
        {"BigTIFF 3 x 1", 3, 1, 0, 1, 26}, {"BigTIFF 13 x 3", 13, 3, 0, 1, 134}, {"deflated 13 x 3", 13, 3, 1, 0, 0},
        {"deflated BigTIFF 1 x 1", 1, 1, 1, 1, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        MemorySink sink;
        ASSERT_EQ(ROWS_DONE, WriteFile(Settings(ZUL_FORMAT_TIFF, c.width, c.height, 1, c.compress, c.bigTiff),
                                       Picture(c.width, c.height), &sink));
        unsigned long long directory = 0;
        const int at = c.bigTiff ? 8 : 4, bytes = c.bigTiff ? 8 : 4;
        for (int i = bytes - 1; i >= 0; i--) directory = directory << 8 | sink.bytes[at + i];
        EXPECT_EQ(0u, directory % 2) << directory;
        if (c.directory != 0) EXPECT_EQ(c.directory, directory);
        Decoded d = DecodeIndependently(sink.bytes, "boundary");
        EXPECT_EQ("", d.error);
    }
}

TEST(WritersFiles, AFailingSinkFailsTheFileAndEveryCallAfter)
{
    for (int format : {ZUL_FORMAT_BMP, ZUL_FORMAT_TIFF, ZUL_FORMAT_PNG}) {
        for (int compress : {0, 1}) {
            SCOPED_TRACE(format * 10 + compress);
            std::vector<unsigned> words = Picture(700, 2500);
            MemorySink whole;
            ASSERT_EQ(ROWS_DONE, WriteFile(Settings(format, 700, 2500, 2, compress), words, &whole));
            // Fails in the header, in the rows, and in the trailer.
            for (unsigned long long limit : {0ULL, 20ULL, whole.written / 2, whole.written - 1}) {
                MemorySink sink;
                sink.limit = limit;
                EXPECT_EQ(ROWS_CANNOT_WRITE, WriteFile(Settings(format, 700, 2500, 2, compress), words, &sink))
                    << limit;
            }
        }
    }
}

TEST(WritersFiles, PixelsPerMetreRound)
{
    EXPECT_EQ(3780u, PixelsPerMetre(96));    // 3779.53
    EXPECT_EQ(11811u, PixelsPerMetre(300));  // 11811.02
    EXPECT_EQ(11850u, PixelsPerMetre(301));  // 11850.39
    EXPECT_EQ(3937008u, PixelsPerMetre(100000));
}

} // namespace

namespace {

// A photograph-like picture for JPEG: smooth colours, edges and a little
// noise (JPEG's error on noise alone says little about its quality).
std::vector<unsigned> SmoothPicture(int width, int height)
{
    std::vector<unsigned> words((size_t)width * height);
    unsigned seed = 7;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            seed = seed * 1103515245u + 12345u;
            const int noise = (int)(seed >> 29) - 4;
            auto clamp = [](int v) { return (unsigned)(v < 0 ? 0 : v > 255 ? 255 : v); };
            const unsigned r = clamp(x * 200 / (width + 1) + 30 + noise + (x > width / 2 ? 40 : 0));
            const unsigned g = clamp(y * 180 / (height + 1) + 50 + noise);
            const unsigned b = clamp((x + y) * 120 / (width + height) + 90 + noise - ((x - y) % 17 == 0 ? 60 : 0));
            words[(size_t)y * width + x] = r << 16 | g << 8 | b;
        }
    return words;
}

double Psnr(const std::vector<unsigned> &want, const std::vector<unsigned> &got)
{
    double squares = 0;
    for (size_t i = 0; i < want.size(); i++)
        for (int c = 0; c < 24; c += 8) {
            const double d = (double)((want[i] >> c) & 255) - (double)((got[i] >> c) & 255);
            squares += d * d;
        }
    const double mean = squares / (3.0 * (double)want.size());
    return mean == 0 ? 99.0 : 10.0 * std::log10(255.0 * 255.0 / mean);
}

// The PSNR an independent encoder (PIL's) reaches on the picture at the
// quality and subsampling: the error the quality allows.  -1 on failure.
double ReferencePsnr(const std::vector<unsigned> &words, int width, int height, int quality, int subsample)
{
    const std::string raw = TempPath("reference.rgb");
    FILE *f = std::fopen(raw.c_str(), "wb");
    if (!f) return -1;
    for (unsigned w : words) {
        const unsigned char rgb[3] = {(unsigned char)(w >> 16), (unsigned char)(w >> 8), (unsigned char)w};
        std::fwrite(rgb, 1, 3, f);
    }
    std::fclose(f);
    const std::string command = "/usr/bin/python3 " ZUL_TEST_SOURCE_DIR "/tests/unit/jpeg_reference.py " + raw + " " +
                                std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(quality) +
                                " " + std::to_string(subsample);
    FILE *p = popen(command.c_str(), "r");
    double psnr = -1;
    if (p && std::fscanf(p, "%lf", &psnr) != 1) psnr = -1;
    if (p) pclose(p);
    std::remove(raw.c_str());
    return psnr;
}

int RestartMarkers(const std::vector<unsigned char> &bytes)
{
    int n = 0;
    for (size_t i = 0; i + 1 < bytes.size(); i++) n += bytes[i] == 0xFF && bytes[i + 1] >= 0xD0 && bytes[i + 1] <= 0xD7;
    return n;
}

} // namespace

// JPEG read back by PIL: its size and resolution, its pixels within the
// error its quality allows (within 0.3 dB of what PIL's own encoder reaches
// at that quality; the error falling as the quality rises), in 4:4:4 and
// 4:2:0, with and without restart markers, at sizes that fill no whole
// block, and more than 65535 pixels refused.
TEST(WritersFiles, JpegDecodesWithinTheErrorOfItsQuality)
{
    const int sizes[][2] = {{1, 1}, {37, 23}, {130, 67}, {16, 48}};
    const int qualities[] = {30, 75, 95, 100};
    for (const auto &size : sizes) {
        const std::vector<unsigned> words = SmoothPicture(size[0], size[1]);
        for (int subsample = 0; subsample < 2; subsample++) {
            double previous = 0;
            for (int quality : qualities) {
                const double reference = ReferencePsnr(words, size[0], size[1], quality, subsample);
                ASSERT_GT(reference, 0) << "PIL's encoder";
                for (int restart = 0; restart < 2; restart++) {
                    RowFileSettings s = {};
                    s.format = ZUL_FORMAT_JPEG;
                    s.width = size[0];
                    s.height = size[1];
                    s.dpi = 300;
                    s.threads = 1;
                    s.quality = quality;
                    s.subsample = subsample;
                    s.restartRows = restart;
                    MemorySink sink;
                    ASSERT_EQ(WriteFile(s, words, &sink), ROWS_DONE);
                    const std::string what = std::to_string(size[0]) + " x " + std::to_string(size[1]) + " q" +
                                             std::to_string(quality) + (subsample ? " 4:2:0" : " 4:4:4") +
                                             (restart ? " restarts" : "");
                    const Decoded d = DecodeIndependently(sink.bytes, "picture.jpg");
                    ASSERT_EQ(d.error, "") << what;
                    EXPECT_EQ(d.format, "JPEG") << what;
                    ASSERT_EQ(d.width, size[0]) << what;
                    ASSERT_EQ(d.height, size[1]) << what;
                    EXPECT_EQ(d.xdpi, 300) << what;
                    const double psnr = Psnr(words, d.words);
                    if (size[0] * size[1] > 100) {
                        EXPECT_GE(psnr, reference - 0.3) << what << ": PIL's encoder reaches " << reference;
                        if (!restart) EXPECT_GE(psnr + 0.01, previous) << what << ": better than the quality below";
                        if (!restart) previous = psnr;
                    }
                    const int blockRows = (size[1] + (subsample ? 15 : 7)) / (subsample ? 16 : 8);
                    EXPECT_EQ(RestartMarkers(sink.bytes), restart ? blockRows - 1 : 0) << what;
                }
            }
        }
    }
    RowFileSettings wide = {};
    wide.format = ZUL_FORMAT_JPEG;
    wide.width = 65536;
    wide.height = 8;
    EXPECT_EQ(RowFileFits(wide), ROWS_TOO_LARGE);
    wide.width = 65535;
    EXPECT_EQ(RowFileFits(wide), ROWS_DONE);
}
