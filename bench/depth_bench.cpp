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

#include <sys/wait.h>

#include <thread>

#include "bench/bandwidth.h"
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

// Textured planes at disparities 10 to 50, 741 x 500, with a shaded
// background.
const TruthPair &Planes()
{
    static const TruthPair pair = [] {
        TruthPair t;
        t.width = 741;
        t.height = 500;
        t.left.resize((size_t)t.width * t.height);
        t.right.resize(t.left.size());
        auto texture = [](int u, int v, unsigned seed) {
            unsigned h = (unsigned)u * 73856093u ^ (unsigned)v * 19349663u ^ seed * 83492791u;
            h ^= h >> 13;
            h *= 0x5bd1e995u;
            const unsigned g = ((h ^ (h >> 15)) & 127) + (unsigned)((u + v) & 127);
            return g << 16 | (g / 2 + 60) << 8 | (255 - g);
        };
        // Disparity of left pixel (x, y): three planes, the nearest on top.
        auto depth = [](int x, int y) {
            if (x > 420 && x < 640 && y > 180 && y < 420) return 50;
            if (x > 120 && x < 380 && y > 60 && y < 300) return 30;
            return 10;
        };
        for (int y = 0; y < t.height; ++y)
            for (int x = 0; x < t.width; ++x) {
                const int d = depth(x, y);
                t.left[(size_t)y * t.width + x] = texture(x, y, (unsigned)d);
                // Right x shows the nearest plane whose left pixel x + d it holds.
                uint32_t seen = 0;
                for (int dd : {50, 30, 10})
                    if (x + dd < t.width && depth(x + dd, y) == dd) {
                        seen = texture(x + dd, y, (unsigned)dd);
                        break;
                    }
                t.right[(size_t)y * t.width + x] = seen;
            }
        return t;
    }();
    return pair;
}

void EstimateBoth(benchmark::State &state, const TruthPair &pair, bool rangeGiven, bool warm = true)
{
    if (!pair.error.empty() || pair.left.empty()) {
        state.SkipWithError(("no pair: " + pair.error).c_str());
        return;
    }
    DisparityOptions o;
    o.threads = state.range(0) ? (int)state.range(0) : (int)std::thread::hardware_concurrency();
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

} // namespace

BENCHMARK(BM_DepthMotorcycle)->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthMotorcycleCold)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthPlanes)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_DepthRangeFound)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
