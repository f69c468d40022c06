// The console composer's own readers decoding the 100-megapixel print's
// source pair (2 x 4000 x 2778, a smooth pair with a little noise) from a
// file written by the composer's writers: BMP, TIFF uncompressed, TIFF
// deflated, PNG; every row read in order, as a print reads them, a row at a
// time.  "vs_memcpy" compares with copying the decoded words.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bandwidth.h"
#include "composer/console/readers/reader.h"
#include "composer/console/rowwriter.h"
#include "zulkan.h"

namespace {

// Each benchmark hands a format and a compress flag to one shared routine, which makes that
// format's file on its first call and keeps the path for later ones. Each timed iteration then
// opens the file, decodes its rows top to bottom into a single row buffer and closes it again. The
// file therefore has to be finished and its descriptor closed before the clock starts, so writing
// never counts as reading.
const int kWidth = 8000, kHeight = 2778;

std::string SourceFile(const char *name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zul_readers_bench_" + name;
}

int WriteToFd(void *context, unsigned long long offset, const void *bytes, size_t size)
{
    int fd = *static_cast<int *>(context);
    const char *from = static_cast<const char *>(bytes);
    // pwrite may take fewer bytes than asked, so pointer, offset and remaining size advance
    // together until nothing is left; a size of 0 writes nothing and succeeds.
    while (size > 0) {
        ssize_t n = pwrite(fd, from, size, (off_t)offset);
        if (n <= 0) return 1;
        from += n;
        offset += (unsigned long long)n;
        size -= (size_t)n;
    }
    return 0;
}

// The pair written once in the format; its path ("" on failure).
std::string WritePair(int format, int compress, const char *name)
{
    const std::string path = SourceFile(name);
    std::vector<unsigned> rows((size_t)kWidth * 64);
    RowFileSettings s = {};
    s.format = format;
    s.width = kWidth;
    s.height = kHeight;
    s.dpi = 300;
    s.compress = compress;
    s.threads = 4;
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644), status = ROWS_DONE;
    RowFile *file = fd >= 0 ? StartRowFile(s, ByteSink{&fd, WriteToFd}, &status) : nullptr;
    unsigned seed = 1;
    // Rows go out in batches of 64; 2778 is 43 * 64 + 26, so the last batch, at y = 2752, hands
    // over only 26 of the 64 rows filled.
    for (int y = 0; file && y < kHeight && status == ROWS_DONE; y += 64) {
        for (int r = 0; r < 64; ++r)
            for (int x = 0; x < kWidth; ++x) {
                seed = seed * 1103515245u + 12345u;
                // The ramp restarts at x = 4000, giving both halves the same gradient: x = 1000
                // and x = 5000 both yield 63. Noise is 0 to 7 and XORed in, so it changes only the
                // low three bits and cannot carry into the next channel.
                const unsigned noise = (seed >> 28) & 7, px = (unsigned)(x % (kWidth / 2)) * 255 / (kWidth / 2);
                const unsigned g = (unsigned)(y + r) * 255 / kHeight, b = (px + g) / 2;
                rows[(size_t)r * kWidth + x] = ((px ^ noise) << 16) | ((g ^ noise) << 8) | (b ^ noise);
            }
        status = WriteRowFileRows(file, rows.data(), kHeight - y < 64 ? kHeight - y : 64, (size_t)kWidth);
    }
    if (file && status == ROWS_DONE) status = FinishRowFile(file);
    FreeRowFile(file);
    if (fd >= 0) close(fd);
    // The row file is already freed here; its pointer is only tested for null, to tell a failed
    // start from a finished file.
    return file && status == ROWS_DONE ? path : "";
}

void ReadEveryRow(benchmark::State &state, int format, int compress, const char *name)
{
    static std::string paths[8];
    // Format and compress together pick the slot, keeping plain and deflated TIFF apart; format *
    // 2 + compress must stay below 8.
    std::string &path = paths[format * 2 + compress];
    if (path.empty()) path = WritePair(format, compress, name);
    if (path.empty()) {
        state.SkipWithError("cannot write the source");
        return;
    }
    std::vector<unsigned> row(kWidth);
    const auto start = BenchClock::now();
    for (auto _ : state) {
        // Opening and closing sit inside the timed loop, so the reader's setup counts towards the
        // result.
        FILE *file = std::fopen(path.c_str(), "rb");
        std::fseek(file, 0, SEEK_END);
        const long long bytes = std::ftell(file);
        ReaderOutcome outcome;
        RowReader *reader = OpenRowReader(file, bytes, 256u << 20, &outcome);
        for (int y = 0; reader && y < kHeight; ++y)
            if (ReadPictureRow(reader, y, row.data(), &outcome) != 0) break;
        if (!reader) state.SkipWithError(outcome.reason);
        CloseRowReader(reader);
        std::fclose(file);
        benchmark::DoNotOptimize(row.data());
    }
    ReportPixelWork(state, (int64_t)kWidth * kHeight, 4LL * kWidth * kHeight, start);
}

void ReadBmp(benchmark::State &state) { ReadEveryRow(state, ZUL_FORMAT_BMP, 0, "pair.bmp"); }
void ReadTiff(benchmark::State &state) { ReadEveryRow(state, ZUL_FORMAT_TIFF, 0, "pair.tif"); }
void ReadTiffDeflated(benchmark::State &state) { ReadEveryRow(state, ZUL_FORMAT_TIFF, 1, "pair_deflated.tif"); }
void ReadPng(benchmark::State &state) { ReadEveryRow(state, ZUL_FORMAT_PNG, 0, "pair.png"); }

BENCHMARK(ReadBmp)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ReadTiff)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ReadTiffDeflated)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(ReadPng)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace
