// The console composer's streamed composition (no work image) at a 100
// megapixel output, 12000 x 8334 from a 2 x 4000 x 2778 stereo pair, with
// the nearest sample and with AA.  Reports megapixels per second (items),
// "vs_memcpy" (its time over a memcpy of the output's bytes in the same run)
// and the memory it needs beyond the source and the output: "extra_MB", the
// peak resident size during the loop over the resident size before it.
// PrintComposition is the same print band by band as zulcompose makes it, in
// the default and the print mode, on one thread, on 8 and on every core
// (wall time: items per second are megapixels per second of the whole run).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bandwidth.h"
#include "bench/cores.h"
#include "composer/console/print.h"

namespace {

const int kOutWidth = 12000, kOutHeight = 8334;
const int kPictureWidth = 4000, kPictureHeight = 2778;

// A /proc/self/status figure in kB ("VmRSS", "VmHWM"); -1 when unknown.
long StatusKb(const char *field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, std::strlen(field), field) == 0 && line[std::strlen(field)] == ':')
            return std::stol(line.substr(std::strlen(field) + 1));
    return -1;
}

// Starts a new peak of the resident size (Linux: VmHWM back to VmRSS).
void ResetPeakResident()
{
    std::FILE *f = std::fopen("/proc/self/clear_refs", "w");
    if (f) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

// The stereo pair, 2 x 4000 x 2778, every pixel its own.
std::vector<unsigned> MakePair()
{
    const int sw = 2 * kPictureWidth, sh = kPictureHeight;
    std::vector<unsigned> source((size_t)sw * sh);
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x) source[(size_t)x + (size_t)y * sw] = (unsigned)(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu;
    return source;
}

void StreamedComposition(benchmark::State &state)
{
    const int sw = 2 * kPictureWidth, sh = kPictureHeight;
    const std::vector<unsigned> source = MakePair();
    std::vector<unsigned> out((size_t)kOutWidth * kOutHeight, 1u);
    ComposeSettings s = {17.33, kOutWidth, kOutHeight, 2, 2, (int)state.range(0), 0, 0, 0, 0};
    const long before = StatusKb("VmRSS");
    ResetPeakResident();
    auto start = BenchClock::now();
    for (auto _ : state) {
        if (ComposeStreamed(source.data(), sw, sh, s, out.data()) != 0) state.SkipWithError("composition refused");
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    const long peak = StatusKb("VmHWM");
    ReportPixelWork(state, (long long)kOutWidth * kOutHeight, (long long)kOutWidth * kOutHeight * 4, start);
    if (before > 0 && peak > 0) state.counters["extra_MB"] = (peak - before) / 1024.0;
    state.counters["output_MB"] = (double)out.size() * 4 / (1024.0 * 1024.0);
}

// The print of s from the pair, band by band as zulcompose makes it on
// `threads` threads, timed over the state's iterations; false when the
// composition is refused (the state then says so).
bool TimePrint(benchmark::State &state, const ComposeSettings &s, int threads)
{
    const int sw = 2 * kPictureWidth, sh = kPictureHeight;
    const std::vector<unsigned> source = MakePair();
    std::vector<unsigned> out((size_t)kOutWidth * kOutHeight, 1u);
    PrintPlan plan;
    if (PreparePrint(source.data(), sw, sh, s, threads, &plan) != 0) {
        state.SkipWithError("composition refused");
        return false;
    }
    const int band = PrintBandRows(kOutWidth, threads);
    auto start = BenchClock::now();
    for (auto _ : state) {
        for (int y = 0; y < kOutHeight; y += band)
            ComposePrintRows(plan, y, kOutHeight - y < band ? kOutHeight - y : band, out.data() + (size_t)y * kOutWidth,
                             kOutWidth);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, (long long)kOutWidth * kOutHeight, (long long)kOutWidth * kOutHeight * 4, start);
    FreePrintPlan(&plan);
    return true;
}

} // namespace

// Arguments: print mode (0 or 1), threads (0: every core), AA.
void PrintComposition(benchmark::State &state)
{
    const int threads = BenchThreads(state.range(1));
    ComposeSettings s = {17.33, kOutWidth, kOutHeight, 2, 2, (int)state.range(2), 0, 0, 0, (int)state.range(0)};
    if (TimePrint(state, s, threads)) state.counters["threads"] = threads;
}

// Arguments: the slant (0: 1, today's; 1: 1/3; 2: 0.183; 3: -0.25; 4: 0;
// 5: 2.5), bgr, print mode (the slant then in pixels per row); one core, the
// 100-megapixel print.
void SlantedComposition(benchmark::State &state)
{
    const double slants[] = {1.0, 1.0 / 3, 0.183, -0.25, 0.0, 2.5};
    ComposeSettings s = {17.33, kOutWidth, kOutHeight, 2, 2, 0, 0, 0, 0, (int)state.range(2)};
    (s.print ? s.printSlant : s.slant) = slants[state.range(0)];
    s.bgr = (int)state.range(1);
    if (TimePrint(state, s, 1)) state.counters["slant"] = s.print ? s.printSlant : s.slant;
}

BENCHMARK(SlantedComposition)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {0, 1}, {0}})
    ->ArgsProduct({{4, 0, 1, 3}, {0}, {1}})
    ->ArgNames({"slant", "bgr", "print"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(StreamedComposition)->Arg(0)->Arg(1)->ArgName("aa")->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(PrintComposition)
    ->ArgsProduct({{0, 1}, {1, 8, 0}, {0, 1}})
    ->ArgNames({"print", "threads", "aa"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
