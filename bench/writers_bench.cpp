// The streamed writers on a 100-megapixel print (12000 x 8334, composed
// from a smooth pair with a little noise, as a photograph pair gives): BMP,
// TIFF, deflated TIFF and PNG on one thread and on every core, into a real
// file, rows handed over 64 at a time as the composer hands them.  Beside
// each: "vs_file_copy", its time over copying a file of the same size (read
// and write, 4 MiB at a time) measured in the same run, and "vs_memcpy".
// "seconds" and the copy are each the best of their runs.  JPEG also on a
// picture of the same size with fine texture and noise in every channel
// ("picture" 1), whose detail costs the entropy coding more.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bandwidth.h"
#include "bench/cores.h"
#include "composer/console/print.h"
#include "composer/console/rowwriter.h"
#include "zulkan.h"

namespace {

const int kWidth = 12000, kHeight = 8334;
const int kPictureWidth = 4000, kPictureHeight = 2778;
const int kRowsPerCall = 64;

const std::vector<unsigned> &Print()
{
    static std::vector<unsigned> out;
    if (!out.empty()) return out;
    const int sw = 2 * kPictureWidth, sh = kPictureHeight;
    std::vector<unsigned> source((size_t)sw * sh);
    unsigned seed = 1;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) {
            seed = seed * 1103515245u + 12345u;
            unsigned noise = (seed >> 28) & 7;
            unsigned r = (unsigned)(x % kPictureWidth) * 255 / kPictureWidth, g = (unsigned)y * 255 / sh;
            unsigned b = (r + g) / 2;
            source[(size_t)y * sw + x] = ((r ^ noise) << 16) | ((g ^ noise) << 8) | (b ^ noise);
        }
    out.assign((size_t)kWidth * kHeight, 0);
    ComposeSettings s = {17.33, kWidth, kHeight, 2, 2, 0, 0, 0, 0, 0};
    ComposeStreamed(source.data(), sw, sh, s, out.data());
    return out;
}

// Fine texture under noise: stripes 3 to 7 pixels apart, different in each
// channel, and noise of +-24 on every sample.
const std::vector<unsigned> &TexturedPrint()
{
    static std::vector<unsigned> out;
    if (!out.empty()) return out;
    out.resize((size_t)kWidth * kHeight);
    std::vector<int> across(kWidth), down(kHeight);
    for (int x = 0; x < kWidth; ++x) across[x] = (int)(40 * std::sin(x * 2.1) + 25 * std::sin(x * 0.9));
    for (int y = 0; y < kHeight; ++y) down[y] = (int)(35 * std::cos(y * 1.7) + 20 * std::sin(y * 1.1));
    unsigned seed = 5;
    auto clamp = [](int v) { return (unsigned)(v < 0 ? 0 : v > 255 ? 255 : v); };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int n0 = (int)(seed >> 26) - 32, n1 = (int)(seed >> 20 & 63) - 32, n2 = (int)(seed >> 14 & 63) - 32;
            const int a = across[x], d = down[y];
            out[(size_t)y * kWidth + x] = clamp(128 + a + d + n0 * 3 / 4) << 16 | clamp(120 + a - d + n1 * 3 / 4) << 8 |
                                          clamp(110 - a + d / 2 + n2 * 3 / 4);
        }
    return out;
}

const std::vector<unsigned> &Picture(int picture) { return picture ? TexturedPrint() : Print(); }

std::string BenchFile(const char *name)
{
    const char *dir = std::getenv("TMPDIR");
    return std::string(dir && *dir ? dir : "/tmp") + "/zul_writers_bench_" + name;
}

int WriteToFd(void *context, unsigned long long offset, const void *bytes, size_t size)
{
    int fd = *static_cast<int *>(context);
    const char *from = static_cast<const char *>(bytes);
    while (size > 0) {
        ssize_t n = pwrite(fd, from, size, (off_t)offset);
        if (n <= 0) return 1;
        from += n;
        offset += (unsigned long long)n;
        size -= (size_t)n;
    }
    return 0;
}

// Counts the bytes and keeps none: the encoding alone.
int Discard(void *context, unsigned long long offset, const void *bytes, size_t size)
{
    unsigned long long *end = static_cast<unsigned long long *>(context);
    if (offset + size > *end) *end = offset + size;
    return 0;
}

// Writes the print to path (to nowhere when toFile is 0); the file's size,
// 0 on failure.
long long WritePrint(const RowFileSettings &s, const std::string &path, int toFile, int picture = 0)
{
    const std::vector<unsigned> &pixels = Picture(picture);
    unsigned long long discarded = 0;
    int fd = toFile ? open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644) : -1;
    if (toFile && fd < 0) return 0;
    int status = ROWS_DONE;
    RowFile *file = StartRowFile(s, toFile ? ByteSink{&fd, WriteToFd} : ByteSink{&discarded, Discard}, &status);
    for (int y = 0; file && y < s.height && status == ROWS_DONE; y += kRowsPerCall)
        status = WriteRowFileRows(file, pixels.data() + (size_t)y * s.width,
                                  kRowsPerCall < s.height - y ? kRowsPerCall : s.height - y, (size_t)s.width);
    if (file && status == ROWS_DONE) status = FinishRowFile(file);
    FreeRowFile(file);
    long long size = toFile ? lseek(fd, 0, SEEK_END) : (long long)discarded;
    if (toFile) close(fd);
    return file && status == ROWS_DONE ? size : 0;
}

// Seconds to copy a file of size bytes (best of three), into a new file.
double FileCopySeconds(long long size)
{
    std::string from = BenchFile("copy_from"), to = BenchFile("copy_to");
    std::vector<char> block((size_t)4 << 20, 'z');
    int fd = open(from.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (long long done = 0; fd >= 0 && done < size; done += (long long)block.size())
        if (write(fd, block.data(), (size_t)std::min<long long>(size - done, (long long)block.size())) <= 0) break;
    if (fd >= 0) close(fd);
    double best = 1e30;
    for (int i = 0; i < 3; i++) {
        auto start = BenchClock::now();
        int in = open(from.c_str(), O_RDONLY), out = open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ssize_t n;
        while (in >= 0 && out >= 0 && (n = read(in, block.data(), block.size())) > 0)
            if (write(out, block.data(), (size_t)n) != n) break;
        if (in >= 0) close(in);
        if (out >= 0) close(out);
        double seconds = std::chrono::duration<double>(BenchClock::now() - start).count();
        if (seconds < best) best = seconds;
        std::remove(to.c_str());
    }
    std::remove(from.c_str());
    return best;
}

void WriteFormat(benchmark::State &state, int format, int compress, int quality = 0, int subsample = 0,
                 int picture = 0)
{
    Picture(picture);
    RowFileSettings s = {};
    s.format = format;
    s.width = kWidth;
    s.height = kHeight;
    s.dpi = 300;
    s.compress = compress;
    s.quality = quality;
    s.subsample = subsample;
    s.threads = BenchThreads(state.range(0));
    const int toFile = (int)state.range(1);
    std::string path = BenchFile("out");
    long long size = 0;
    // Once untimed: the first file of a run also pays for the system's first
    // touch of the pages it caches.
    WritePrint(s, path, toFile, picture);
    double seconds = 1e30, timed = 0;
    for (auto _ : state) {
        // Each write makes a new file, as the copy does.
        state.PauseTiming();
        std::remove(path.c_str());
        state.ResumeTiming();
        auto start = BenchClock::now();
        size = WritePrint(s, path, toFile, picture);
        const double took = std::chrono::duration<double>(BenchClock::now() - start).count();
        seconds = std::min(seconds, took);
        timed += took;
        if (size == 0) state.SkipWithError("the writer failed");
    }
    // Over the timed writes only: not the warm-up, nor the removals.
    ReportPixelSeconds(state, (long long)kWidth * kHeight, (long long)kWidth * kHeight * 3,
                       state.iterations() > 0 ? timed / (double)state.iterations() : 0);
    std::remove(path.c_str());
    state.counters["threads"] = s.threads;
    state.counters["file_MB"] = (double)size / (1024.0 * 1024.0);
    state.counters["seconds"] = seconds;
    state.counters["vs_file_copy"] = seconds / FileCopySeconds(size);
}

void WriteBmp(benchmark::State &state) { WriteFormat(state, ZUL_FORMAT_BMP, 0); }
void WriteTiff(benchmark::State &state) { WriteFormat(state, ZUL_FORMAT_TIFF, 0); }
void WriteDeflatedTiff(benchmark::State &state) { WriteFormat(state, ZUL_FORMAT_TIFF, 1); }
void WritePng(benchmark::State &state) { WriteFormat(state, ZUL_FORMAT_PNG, 0); }
void WriteJpeg444(benchmark::State &state)
{
    WriteFormat(state, ZUL_FORMAT_JPEG, 0, (int)state.range(2), 0, (int)state.range(3));
}
void WriteJpeg420(benchmark::State &state)
{
    WriteFormat(state, ZUL_FORMAT_JPEG, 0, (int)state.range(2), 1, (int)state.range(3));
}

} // namespace

// Arguments: threads (0 for every core), and 1 into a file, 0 the encoding
// alone (the bytes are dropped).
BENCHMARK(WriteBmp)->Args({1, 1})->Args({1, 0})->ArgNames({"threads", "file"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(WriteTiff)->Args({1, 1})->Args({1, 0})->ArgNames({"threads", "file"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(WriteDeflatedTiff)->Args({1, 1})->Args({0, 1})->ArgNames({"threads", "file"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(WritePng)->Args({1, 1})->Args({0, 1})->Args({0, 0})->ArgNames({"threads", "file"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
// JPEG (one thread whatever the first argument): quality 75, 90 and 100, on
// the print and on the textured picture (picture 1).
void JpegArguments(benchmark::internal::Benchmark *b)
{
    for (int picture = 0; picture < 2; ++picture)
        for (int quality : {75, 90, 100}) b->Args({1, 1, quality, picture});
    b->ArgNames({"threads", "file", "quality", "picture"})->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
}
BENCHMARK(WriteJpeg444)->Apply(JpegArguments);
BENCHMARK(WriteJpeg420)->Apply(JpegArguments);
