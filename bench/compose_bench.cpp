// Resample and composition of the lenticular composer at the default
// 800 x 480 output and at the largest 1920 x 1240 output (pic_num 2), each
// beside a memcpy of the bytes it reads and writes.  Every composer benchmark
// also reports "vs_memcpy": its time per iteration over that memcpy's time,
// measured in the same run.  The composition also reports
// "vs_memcpy_of_traffic", against a memcpy moving as many bytes as the
// composition must read and write.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "composer/run.h"
#include "../tests/unit/composer_fake.h"

namespace {

struct Size { int width, height; };
const Size kSizes[] = {{800, 480}, {1920, 1240}};

// A run started on a stereo pair of twice the output width, the way Start
// leaves it: work and output images open.
void StartRun(const Size &size)
{
    fake::Reset();
    fake::W().fields[ITEM_WIDTH] = std::to_string(size.width);
    fake::W().fields[ITEM_HEIGHT] = std::to_string(size.height);
    ComposerCalls.print = [](const char *) {};
    ComposerCalls.updateImage = [](int) { return 0; };
    fake::DropSource(2 * size.width, size.height);
    StartComposerRun();
}

// Seconds per memcpy of `bytes` bytes, best of a few rounds.
double MemcpySeconds(size_t bytes)
{
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        auto start = std::chrono::steady_clock::now();
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (s < best) best = s;
    }
    return best;
}

// Bytes a resample reads and writes: one source word per work pixel read,
// one work word written.
size_t ResampleBytes(const Size &size) { return (size_t)3 * 2 * size.width * size.height * 4; }

// Bytes a composition reads and writes: one work word per sub-pixel column
// of each row group read, one output word per pixel written.
size_t ComposeBytes(const Size &size) { return (size_t)3 * size.width * (size.height / 3) * 4; }

// Bytes a composition moves through memory: the work row of a row group is
// read across all pic_num pictures (a view's runs are shorter than a cache
// line, so every line of every picture is fetched), and the output written.
// The memcpy that moves as many bytes (reads plus writes) copies half of them.
size_t ComposeTrafficCopyBytes(const Size &size)
{
    const size_t groups = (size_t)(size.height / 3);
    const size_t read = (size_t)2 * 3 * size.width * groups * 4, written = (size_t)size.width * 3 * groups * 4;
    return (read + written) / 2;
}

void Report(benchmark::State &state, size_t bytes, double secondsPerIteration)
{
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
    state.counters["vs_memcpy"] = secondsPerIteration / MemcpySeconds(bytes);
}

void BM_Resample(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    StartRun(size);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ResampleWorkImage();
        benchmark::ClobberMemory();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed((int64_t)state.iterations() * 3 * 2 * size.width * size.height);
    Report(state, ResampleBytes(size), s / (double)state.iterations());
}

void BM_Compose(benchmark::State &state)
{
    const Size size = kSizes[state.range(0)];
    StartRun(size);
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        ComposeOutput();
        benchmark::ClobberMemory();
    }
    double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetItemsProcessed((int64_t)state.iterations() * size.width * 3 * (size.height / 3));
    Report(state, ComposeBytes(size), s / (double)state.iterations());
    state.counters["vs_memcpy_of_traffic"] = s / (double)state.iterations() / MemcpySeconds(ComposeTrafficCopyBytes(size));
}

// The plain memcpy of the same bytes, for reading the figures side by side.
void BM_MemcpyLikeResample(benchmark::State &state)
{
    const size_t bytes = ResampleBytes(kSizes[state.range(0)]);
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}

void BM_MemcpyLikeCompose(benchmark::State &state)
{
    const size_t bytes = ComposeBytes(kSizes[state.range(0)]);
    std::vector<unsigned char> from(bytes, 1), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}

// Argument 0 is 800 x 480, 1 is 1920 x 1240.
BENCHMARK(BM_Resample)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyLikeResample)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Compose)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MemcpyLikeCompose)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace
