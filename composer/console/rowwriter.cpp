// Gathers rows into bands in the bytes the format stores, hands each full
// band to the format, and the helpers the formats share: the sink, the
// threads, deflate of one piece, little- and big-endian numbers.
#include "composer/console/rowwriter.h"

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <zlib.h>

#include "composer/console/internal.h"
#include "composer/console/formats.h"
#include "composer/console/rowformats.h"
#include "zulkan.h"

unsigned PixelsPerMetre(double dpi)
{
    double ppm = std::floor(dpi / 0.0254 + 0.5);
    if (!(ppm >= 0)) return 0;
    return ppm >= 4294967295.0 ? 0xFFFFFFFFu : (unsigned)ppm;
}

void PutLittle16(unsigned char *at, unsigned value)
{
    at[0] = (unsigned char)value;
    at[1] = (unsigned char)(value >> 8);
}

void PutLittle32(unsigned char *at, unsigned value)
{
    PutLittle16(at, value & 0xFFFF);
    PutLittle16(at + 2, value >> 16);
}

void PutLittle64(unsigned char *at, unsigned long long value)
{
    PutLittle32(at, (unsigned)value);
    PutLittle32(at + 4, (unsigned)(value >> 32));
}

void PutBig32(unsigned char *at, unsigned value)
{
    at[0] = (unsigned char)(value >> 24);
    at[1] = (unsigned char)(value >> 16);
    at[2] = (unsigned char)(value >> 8);
    at[3] = (unsigned char)value;
}

int WriteAt(RowFile *file, unsigned long long offset, const void *bytes, size_t size)
{
    if (file->status != ROWS_DONE) return file->status;
    if (size > 0 && file->sink.write(file->sink.context, offset, bytes, size) != 0) file->status = ROWS_CANNOT_WRITE;
    return file->status;
}

int Append(RowFile *file, const void *bytes, size_t size)
{
    int status = WriteAt(file, file->next, bytes, size);
    file->next += size;
    return status;
}

namespace {

struct PieceQueue {
    std::atomic<int> next;
    int count;
    RowFile *file;
    const Band *band;
    PieceWork work;
};

void TakePieces(void *context, int, int)
{
    PieceQueue *queue = static_cast<PieceQueue *>(context);
    const int pieceRows = queue->file->pieceRows;
    for (;;) {
        int i = queue->next.fetch_add(1);
        if (i >= queue->count) return;
        int first = i * pieceRows, rows = queue->band->filled - first;
        queue->work(queue->file, *queue->band, i, first, rows < pieceRows ? rows : pieceRows);
    }
}

} // namespace

int RunBandPieces(RowFile *file, const Band &band, PieceWork work)
{
    PieceQueue queue;
    queue.next = 0;
    queue.count = (band.filled + file->pieceRows - 1) / file->pieceRows;
    queue.file = file;
    queue.band = &band;
    queue.work = work;
    if (!file->deflatersTried) {
        file->deflaters = StartWorkPool(file->settings.threads);
        file->deflatersTried = 1;
    }
    // Whoever runs takes the next piece; where a piece lands depends on its
    // number only.
    const int threads = WorkPoolThreads(file->deflaters);
    RunPoolJob(file->deflaters, threads < queue.count ? threads : queue.count, TakePieces, &queue);
    return queue.count;
}

int DeflatePiece(const unsigned char *in, size_t size, int level, int zlibStream, int last, DeflatedPiece *piece)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit2(&z, level, Z_DEFLATED, zlibStream ? 15 : -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return 1;
    z.next_out = piece->bytes + DEFLATED_LEAD;
    z.avail_out = (uInt)(piece->capacity - DEFLATED_LEAD - DEFLATED_TAIL);
    z.next_in = const_cast<unsigned char *>(in);
    z.avail_in = (uInt)size;
    int flush = zlibStream || last ? Z_FINISH : Z_SYNC_FLUSH;
    int result = deflate(&z, flush);
    int done = flush == Z_FINISH ? result == Z_STREAM_END : result == Z_OK && z.avail_in == 0 && z.avail_out > 0;
    piece->size = (size_t)(z.next_out - (piece->bytes + DEFLATED_LEAD));
    deflateEnd(&z);
    return done ? 0 : 1;
}

int ReservePieces(RowFile *file, int count, size_t inputBytes)
{
    // Room for deflate's worst case, its sync marker and the format's bytes.
    size_t capacity = (size_t)compressBound((uLong)inputBytes) + 64 + DEFLATED_LEAD + DEFLATED_TAIL;
    file->pieces = static_cast<DeflatedPiece *>(std::calloc((size_t)count, sizeof(DeflatedPiece)));
    if (!file->pieces) return 1;
    file->pieceSlots = count;
    for (int i = 0; i < count; i++) {
        file->pieces[i].bytes = static_cast<unsigned char *>(std::malloc(capacity));
        if (!file->pieces[i].bytes) return 1;
        file->pieces[i].capacity = capacity;
    }
    return 0;
}

unsigned long long BmpFileBytes(int width, int height)
{
    unsigned long long stride = ((unsigned long long)width * 3 + 3) & ~3ULL;
    return 54 + stride * (unsigned long long)height;
}

int RowFileFits(const RowFileSettings &s)
{
    const OutputFormat &f = OutputFormatOf(s.format);
    if (f.fileBytes && f.fileBytes(s.width, s.height) > f.maxFileBytes) return ROWS_TOO_LARGE;
    if (f.maxSide && (s.width > f.maxSide || s.height > f.maxSide)) return ROWS_TOO_LARGE;
    return ROWS_DONE;
}

int RowsPerPiece(size_t rowBytes, int height)
{
    size_t rows = PIECE_TARGET_BYTES / rowBytes;
    return rows < 1 ? 1 : rows > (size_t)height ? height : (int)rows;
}

namespace {

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
const bool LITTLE_ENDIAN_WORDS = false;
#else
const bool LITTLE_ENDIAN_WORDS = true;
#endif

size_t StoredRowBytes(const RowFileSettings &s)
{
    size_t packed = (size_t)s.width * 3;
    return OutputFormatOf(s.format).bottomUpBgr ? (packed + 3) & ~(size_t)3 : packed;
}

int Deflates(const RowFileSettings &s)
{
    const OutputFormat &f = OutputFormatOf(s.format);
    return f.deflates || (f.compressible && s.compress);
}

// Pieces and bands: pieces depend on the row size only, so the file is the
// same for every thread count; a band holds a few pieces per thread.
void ChooseBand(RowFile *file)
{
    const RowFileSettings &s = file->settings;
    file->pieceRows = RowsPerPiece(file->rowBytes, s.height);
    const OutputFormat &f = OutputFormatOf(s.format);
    if (f.unitRows) {
        // Whole units (JPEG's block rows) in every band but the last.
        const int unit = f.unitRows(s);
        file->pieceRows = (file->pieceRows + unit - 1) / unit * unit;
    }
    int pieces = Deflates(s) ? 2 * s.threads : 4;
    if (pieces > 32) pieces = 32;
    int piecesInPicture = (s.height + file->pieceRows - 1) / file->pieceRows;
    if (pieces > piecesInPicture) pieces = piecesInPicture;
    file->bandRows = pieces * file->pieceRows;
}

// A word's bytes, low first.
inline void StoreLowFirst(unsigned char *at, unsigned w)
{
    if (!LITTLE_ENDIAN_WORDS) w = w >> 24 | (w >> 8 & 0xFF00) | (w << 8 & 0xFF0000) | w << 24;
    std::memcpy(at, &w, 4);
}

// Four pixels whose bytes run first, second, third (a word 0x00332211
// gives 11 22 33) as twelve bytes: three words, stored one by one (built in
// memory and copied as one they would wait on each other).  A word's fourth
// byte is no part of the pixel and is dropped, whatever it holds.
inline void PackFour(unsigned p0, unsigned p1, unsigned p2, unsigned p3, unsigned char *to)
{
    p0 &= 0xFFFFFFu;
    p1 &= 0xFFFFFFu;
    p2 &= 0xFFFFFFu;
    StoreLowFirst(to, p0 | p1 << 24);
    StoreLowFirst(to + 4, p1 >> 8 | p2 << 16);
    StoreLowFirst(to + 8, p2 >> 16 | p3 << 8);
}

// 0x00RRGGBB as 0x00BBGGRR, so that its bytes run R, G, B: the word with
// its bytes reversed (one instruction, as compilers see it), shifted.
inline unsigned RedFirst(unsigned w)
{
    return ((w & 0xFF) << 24 | (w & 0xFF00) << 8 | (w >> 8 & 0xFF00) | w >> 24) >> 8;
}

// One row of words as the format stores it: B, G, R with the row padded to
// four bytes for BMP, R, G, B otherwise.
void StoreRow(const RowFile *file, const unsigned *words, unsigned char *to)
{
    const int width = file->settings.width, bgr = OutputFormatOf(file->settings.format).bottomUpBgr;
    int x = 0;
    if (bgr)
        for (; x + 4 <= width; x += 4, to += 12) PackFour(words[x], words[x + 1], words[x + 2], words[x + 3], to);
    else
        for (; x + 4 <= width; x += 4, to += 12)
            PackFour(RedFirst(words[x]), RedFirst(words[x + 1]), RedFirst(words[x + 2]), RedFirst(words[x + 3]), to);
    for (; x < width; x++, to += 3) {
        unsigned w = bgr ? words[x] : RedFirst(words[x]);
        to[0] = (unsigned char)w;
        to[1] = (unsigned char)(w >> 8);
        to[2] = (unsigned char)(w >> 16);
    }
    if (bgr) std::memset(to, 0, file->rowBytes - (size_t)width * 3);
}

// Where row k of the band is kept: BMP fills the band from its end, so that
// the rows lie bottom-up as in the file.
unsigned char *BandRow(const RowFile *file, int k)
{
    int slot = OutputFormatOf(file->settings.format).bottomUpBgr ? file->bandRows - 1 - k : k;
    return file->band + (size_t)slot * file->rowBytes;
}

// Rows of words stored into band rows first .. first + rows - 1: one
// share's part of them.
struct StoreJob {
    const RowFile *file;
    const unsigned *pixels;
    size_t strideWords;
    int first, rows;
};

void StoreShare(void *context, int share, int shares)
{
    const StoreJob &j = *static_cast<const StoreJob *>(context);
    const int from = (int)((long long)j.rows * share / shares), to = (int)((long long)j.rows * (share + 1) / shares);
    for (int r = from; r < to; ++r) StoreRow(j.file, j.pixels + (size_t)r * j.strideWords, BandRow(j.file, j.first + r));
}

// Pixels below which rows are stored on the caller alone: starting the
// threads would cost more.
const long long kStoreAloneWork = 1 << 16;

// Stores rows into the filling band from its row bandFilled on, spread over
// the store threads when there are enough of them: each row depends on its
// words only, so the band is the same for any number of threads.
void StoreRows(RowFile *file, const unsigned *pixels, int rows, size_t strideWords)
{
    StoreJob job = {file, pixels, strideWords, file->bandFilled, rows};
    WorkPool *pool = (long long)rows * file->settings.width < kStoreAloneWork ? nullptr : file->settings.storeThreads;
    const int threads = WorkPoolThreads(pool);
    RunPoolJob(pool, threads < rows ? threads : rows, StoreShare, &job);
}

void WriteBandNow(RowFile *file, const Band &band)
{
    OutputFormatOf(file->settings.format).writeBand(file, band);
}

// The writer's share: the band on its way (share 0, the caller's, has none).
void WriteBandOnWriter(void *context, int share, int)
{
    RowFile *file = static_cast<RowFile *>(context);
    if (share == 1) WriteBandNow(file, file->writing);
}

// Waits for the band on its way; the status it left.
int WaitForWriter(RowFile *file)
{
    if (file->writerRunning) FinishPoolJob(file->writer);
    file->writerRunning = 0;
    file->settled = file->status;
    return file->settled;
}

// Sends the filling band to the file (on the writer thread, while the
// other band fills) and turns to the other band.
int SendBand(RowFile *file)
{
    if (WaitForWriter(file) != ROWS_DONE || file->bandFilled == 0) return file->settled;
    file->writing = Band{file->band, file->bandFilled, file->bandTop};
    unsigned char *other = file->bandMemory[1 - file->filling];
    // The band's last row is the row above the next (PNG's filters).
    std::memcpy(other, BandRow(file, file->bandFilled - 1), file->rowBytes);
    if (file->writer) {
        BeginPoolJob(file->writer, 2, WriteBandOnWriter, file);
        file->writerRunning = 1;
    } else {
        WriteBandNow(file, file->writing);
    }
    file->filling = 1 - file->filling;
    file->band = other + file->rowBytes;
    file->bandTop += file->bandFilled;
    file->bandFilled = 0;
    return file->settled;
}

} // namespace

RowFile *StartRowFile(const RowFileSettings &settings, ByteSink sink, int *status)
{
    ZUL_CHECK(OutputFormatOf(settings.format).start != nullptr);
    *status = RowFileFits(settings);
    if (*status != ROWS_DONE) return nullptr;
    RowFile *file = new (std::nothrow) RowFile();
    if (!file) {
        *status = ROWS_NO_MEMORY;
        return nullptr;
    }
    file->settings = settings;
    if (file->settings.threads < 1) file->settings.threads = 1;
    file->sink = sink;
    file->writer = StartWorkPool(2);
    file->rowBytes = StoredRowBytes(settings);
    ChooseBand(file);
    for (unsigned char *&memory : file->bandMemory)
        memory = static_cast<unsigned char *>(std::calloc((size_t)file->bandRows + 1, file->rowBytes));
    int pieceCount = file->bandRows / file->pieceRows;
    if (!file->bandMemory[0] || !file->bandMemory[1] ||
        (Deflates(settings) && ReservePieces(file, pieceCount, (size_t)file->pieceRows * (file->rowBytes + 1)) != 0)) {
        FreeRowFile(file);
        *status = ROWS_NO_MEMORY;
        return nullptr;
    }
    file->band = file->bandMemory[0] + file->rowBytes;
    *status = OutputFormatOf(settings.format).start(file);
    if (*status != ROWS_DONE) {
        FreeRowFile(file);
        return nullptr;
    }
    file->settled = ROWS_DONE;
    return file;
}

int WriteRowFileRows(RowFile *file, const unsigned *pixels, int rows, size_t strideWords)
{
    // Only this thread's view of the status is read here: the writer may be
    // changing file->status.
    for (int r = 0; r < rows && file->settled == ROWS_DONE;) {
        const int left = file->settings.height - (file->bandTop + file->bandFilled);
        if (left <= 0) break;
        int n = file->bandRows - file->bandFilled;
        if (n > rows - r) n = rows - r;
        if (n > left) n = left;
        StoreRows(file, pixels + (size_t)r * strideWords, n, strideWords);
        file->bandFilled += n;
        r += n;
        if (file->bandFilled == file->bandRows) SendBand(file);
    }
    return file->settled;
}

int FinishRowFile(RowFile *file)
{
    const int width = file->settings.width;
    unsigned *black = static_cast<unsigned *>(std::calloc((size_t)width, sizeof(unsigned)));
    if (!black) {
        WaitForWriter(file);
        return file->status = ROWS_NO_MEMORY;
    }
    while (file->settled == ROWS_DONE && file->bandTop + file->bandFilled < file->settings.height)
        WriteRowFileRows(file, black, 1, 0);
    std::free(black);
    SendBand(file);
    if (WaitForWriter(file) != ROWS_DONE) return file->status;
    const OutputFormat &f = OutputFormatOf(file->settings.format);
    return f.finish ? f.finish(file) : file->status;
}

void FreeRowFile(RowFile *file)
{
    if (!file) return;
    WaitForWriter(file);
    const OutputFormat &f = OutputFormatOf(file->settings.format);
    if (f.release) f.release(file);
    StopWorkPool(file->writer);
    StopWorkPool(file->deflaters);
    for (int i = 0; i < file->pieceSlots; i++) std::free(file->pieces[i].bytes);
    std::free(file->pieces);
    std::free(file->stripOffsets);
    std::free(file->stripBytes);
    for (unsigned char *memory : file->bandMemory) std::free(memory);
    delete file;
}
