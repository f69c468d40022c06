// Depth from a pair: the left and right maps of scikit-image's 741 x 500
// stereo pair over 64 disparities (0:63), on 1, 2, 4, 8 and all threads,
// and the same for a rendered pair of textured planes of the same size (our
// own data, and the figure when scikit-image is absent).  Estimations reuse
// one workspace, as a program matching pair after pair would; "Cold"
// allocates the volumes for every estimation.  "vs_memcpy" is
// the time per estimation over a memcpy of the two pictures and the two
// maps (bench/bandwidth.h).  The range search of a pair whose range is not
// given is measured separately (Depth/RangeFound).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>

#include "bench/bandwidth.h"
#include "bench/cores.h"
#include "composer/views/disparity.h"
#include "tests/unit/stereo_fixtures.h"

namespace {

const TruthPair &Motorcycle()
{
    static const TruthPair pair = [] {
        bool skipped;
        return LoadTruthPair(&skipped);
    }();
    return pair;
}

// Textured planes at disparities of 10, 30 and 50 in 741 (scaled with the
// width), rendered for both cameras, in a texture with detail at every
// scale from the pixel to 64 pixels.
TruthPair RenderPlanes(int width, int height)
{
    TruthPair t;
    t.width = width;
    t.height = height;
    t.left.resize((size_t)width * height);
    t.right.resize(t.left.size());
    const double sx = width / 741.0, sy = height / 500.0;
    auto noise = [](int u, int v, unsigned seed) {
        unsigned h = (unsigned)u * 73856093u ^ (unsigned)v * 19349663u ^ seed * 83492791u;
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        return (h ^ (h >> 15)) & 255;
    };
    auto texture = [&](int u, int v, unsigned seed) {
        unsigned g = 0;
        for (int octave = 0; octave <= 6; octave += 2) g += noise(u >> octave, v >> octave, seed + octave);
        g /= 4;
        return g << 16 | (g / 2 + 60) << 8 | (255 - g);
    };
    const int near = (int)(50 * sx), middle = (int)(30 * sx), far = (int)(10 * sx);
    // Disparity of left pixel (x, y): three planes, the nearest on top.
    auto depth = [&](int x, int y) {
        if (x > 420 * sx && x < 640 * sx && y > 180 * sy && y < 420 * sy) return near;
        if (x > 120 * sx && x < 380 * sx && y > 60 * sy && y < 300 * sy) return middle;
        return far;
    };
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int d = depth(x, y);
            t.left[(size_t)y * width + x] = texture(x, y, (unsigned)d);
            // Right x shows the nearest plane whose left pixel x + d it holds.
            uint32_t seen = 0;
            for (int dd : {near, middle, far})
                if (x + dd < width && depth(x + dd, y) == dd) {
                    seen = texture(x + dd, y, (unsigned)dd);
                    break;
                }
            t.right[(size_t)y * width + x] = seen;
        }
    return t;
}

const TruthPair &Planes()
{
    static const TruthPair pair = RenderPlanes(741, 500);
    return pair;
}

void EstimateBoth(benchmark::State &state, const TruthPair &pair, bool rangeGiven, bool warm = true)
{
    if (!pair.error.empty() || pair.left.empty()) {
        state.SkipWithError(("no pair: " + pair.error).c_str());
        return;
    }
    DisparityOptions o;
    o.threads = BenchThreads(state.range(0));
    o.rangeGiven = rangeGiven;
    o.minDisparity = 0;
    o.maxDisparity = 63;
    DisparityWorkspace workspace;
    if (warm) o.workspace = &workspace;
    DisparityMap left, right;
    char message[200];
    const auto start = BenchClock::now();
    for (auto _ : state) {
        if (EstimateDisparity(pair.Left(), pair.Right(), o, &left, &right, message, sizeof message)) {
            state.SkipWithError(message);
            return;
        }
        benchmark::DoNotOptimize(left.values.data());
        benchmark::DoNotOptimize(right.values.data());
    }
    const std::int64_t pixels = (std::int64_t)pair.width * pair.height;
    ReportPixelWork(state, pixels, 4 * pixels * 4, start);
    state.counters["threads"] = o.threads;
}

void BM_DepthMotorcycle(benchmark::State &state) { EstimateBoth(state, Motorcycle(), true); }
void BM_DepthMotorcycleCold(benchmark::State &state) { EstimateBoth(state, Motorcycle(), true, false); }
void BM_DepthPlanes(benchmark::State &state) { EstimateBoth(state, Planes(), true); }
void BM_DepthRangeFound(benchmark::State &state) { EstimateBoth(state, Motorcycle(), false); }

// A 6000 x 4000 pair (matched at the working scale, the maps brought back
// to full size), range found; "peak_MiB" is the process's peak resident
// memory less the pair's, measured after the first estimation (run this
// benchmark alone for a figure of its own).
void BM_DepthLarge(benchmark::State &state)
{
    static const TruthPair pair = RenderPlanes(6000, 4000);
    DisparityOptions o;
    o.threads = BenchThreads(state.range(0));
    DisparityReport report;
    char message[200];
    const auto start = BenchClock::now();
    for (auto _ : state) {
        DisparityMap left, right;
        if (EstimateDisparity(pair.Left(), pair.Right(), o, &left, &right, message, sizeof message, &report)) {
            state.SkipWithError(message);
            return;
        }
        benchmark::DoNotOptimize(left.values.data());
    }
    const std::int64_t pixels = (std::int64_t)pair.width * pair.height;
    // Before the memcpy of the reference, which needs memory of its own.
    rusage usage;
    getrusage(RUSAGE_SELF, &usage);
    state.counters["peak_MiB"] = (double)usage.ru_maxrss / 1024 - 2.0 * pixels * 4 / (1 << 20);
    ReportPixelWork(state, pixels, 4 * pixels * 4, start);
    state.counters["work_width"] = report.workWidth;
    state.counters["range"] = report.maxDisparity - report.minDisparity + 1;
}

} // namespace

BENCHMARK(BM_DepthLarge)->ArgName("threads")->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK(BM_DepthMotorcycle)
    ->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthMotorcycleCold)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthPlanes)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthRangeFound)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
