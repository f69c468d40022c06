// View synthesis: rows of 24 views of a 6000-pixel-wide pair (a slanted
// background and a box in front, exact disparities), on one thread and on
// eight; items are view pixels made.  The print of 24 views from a
// 2 x 6000 x 4000 pair makes one such row per row group it composes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "composer/views/synthesis.h"

namespace {

const int kWidth = 6000, kRows = 24, kViews = 24;

struct BenchPair {
    std::vector<uint32_t> pictures[2];
    DisparityMap maps[2];
    ViewCamera cameras[2];
};

BenchPair *MakePair()
{
    static BenchPair pair;
    if (!pair.pictures[0].empty()) return &pair;
    for (int c = 0; c < 2; ++c) {
        pair.pictures[c].resize((size_t)kWidth * kRows);
        pair.maps[c].width = kWidth;
        pair.maps[c].height = kRows;
        pair.maps[c].values.resize((size_t)kWidth * kRows);
        for (int y = 0; y < kRows; ++y)
            for (int x = 0; x < kWidth; ++x) {
                const size_t i = (size_t)y * kWidth + x;
                const int box = x >= 2000 && x < 4000;
                pair.maps[c].values[i] = box ? 60.0f : 20.0f + 10.0f * x / kWidth;
                pair.pictures[c][i] = (uint32_t)(x * 2654435761u ^ y * 40503u) & 0xFFFFFFu;
            }
        pair.cameras[c] = {{kWidth, kRows, pair.pictures[c].data()}, &pair.maps[c], (double)c};
    }
    return &pair;
}

void BM_SynthesizeViewRows(benchmark::State &state)
{
    BenchPair *pair = MakePair();
    const ViewSet set = {pair->cameras, 2, kViews, 1.0};
    std::vector<int> rows(kRows);
    for (int i = 0; i < kRows; ++i) rows[(size_t)i] = i;
    std::vector<uint32_t> out((size_t)kRows * kViews * kWidth);
    for (auto _ : state) {
        SynthesizeViewRows(set, 0, kViews, rows.data(), kRows, out.data(), (size_t)kViews * kWidth,
                           (int)state.range(0));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * (long long)kRows * kViews * kWidth);
}
BENCHMARK(BM_SynthesizeViewRows)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
