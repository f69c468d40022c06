// Pixel access, line drawing and the flood fill over a whole 1920 x 1240
// image, next to a memcpy of the same bytes; "vs_memcpy" gives each one's
// time over memcpy's for its bytes (bench/bandwidth.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bandwidth.h"
#include "tests/unit/tools_image.h"
#include "tools/tools.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1240;
constexpr std::int64_t kPixels = static_cast<std::int64_t>(kWidth) * kHeight;

// The live test slot of the unit tests, as image 250 over the whole size.
struct BenchImage : TestImage {
    explicit BenchImage(int bits) : TestImage(bits, kWidth, kHeight, 250) {}
    unsigned int *words() { return reinterpret_cast<unsigned int *>(memory()); }
};

void BM_MemcpyImage(benchmark::State &state) {
    const std::size_t bytes = static_cast<std::size_t>(kPixels) * 4;
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes, 0);
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, static_cast<std::int64_t>(bytes), loopStart);
}
BENCHMARK(BM_MemcpyImage);

void BM_PutPixel(benchmark::State &state) {
    BenchImage image(static_cast<int>(state.range(0)));
    int color = 0;
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) ZUL_PutPixel(x, y, color + x);
        ++color;
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, static_cast<std::int64_t>(image.bytes()), loopStart);
}
BENCHMARK(BM_PutPixel)->Arg(32)->Arg(8);

void BM_GetPixel(benchmark::State &state) {
    BenchImage image(static_cast<int>(state.range(0)));
    for (std::size_t i = 0; i < image.bytes() / 4; ++i) image.words()[i] = static_cast<unsigned>(i * 2654435761u);
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        unsigned sum = 0;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) sum += static_cast<unsigned>(ZUL_GetPixel(x, y));
        benchmark::DoNotOptimize(sum);
    }
    ReportPixelWork(state, kPixels, static_cast<std::int64_t>(image.bytes()), loopStart);
}
BENCHMARK(BM_GetPixel)->Arg(32)->Arg(8);

// One horizontal DrawLine per row: the spans of fills and boxes.
void BM_DrawLineRows(benchmark::State &state) {
    BenchImage image(32);
    int color = 0;
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) DrawLine(color, 0, y, kWidth - 1, y);
        ++color;
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, static_cast<std::int64_t>(image.bytes()), loopStart);
}
BENCHMARK(BM_DrawLineRows);

// Slanted lines from the left to the right edge, one per row: each has
// dx = 1919 > dy and so writes 1920 pixels, the whole image's count in all.
void BM_DrawLineSlanted(benchmark::State &state) {
    BenchImage image(32);
    int color = 0;
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) DrawLine(color, 0, y, kWidth - 1, kHeight - 1 - y);
        ++color;
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, static_cast<std::int64_t>(image.bytes()), loopStart);
}
BENCHMARK(BM_DrawLineSlanted);

// Slanted lines, half of each outside the image: the walk skips the outside
// part, so the cost follows the inside pixels.
void BM_DrawLineHalfOutside(benchmark::State &state) {
    BenchImage image(32);
    int color = 0;
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        for (int y = 0; y < kHeight; ++y) DrawLine(color, -kWidth, y, kWidth - 1, kHeight - 1 - y);
        ++color;
        benchmark::ClobberMemory();
    }
    // dx = 3839, so every line writes 1920 of its 3840 positions inside.
    ReportPixelWork(state, kPixels, static_cast<std::int64_t>(image.bytes()), loopStart);
}
BENCHMARK(BM_DrawLineHalfOutside);

// The whole open image, filled alternately in two colours so that every
// iteration fills all pixels.
void BM_FloodFillOpen(benchmark::State &state) {
    BenchImage image(32);
    int colors[2] = {0x00FF00, 0x000000};
    int turn = 0;
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        DrawingColor = colors[turn];
        FloodFill(kWidth / 2, kHeight / 2);
        turn ^= 1;
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, static_cast<std::int64_t>(image.bytes()), loopStart);
}
BENCHMARK(BM_FloodFillOpen);

// A serpentine: every odd row is a wall with a one-pixel gap at alternating
// ends, so the fill walks one long path of full rows.
void BM_FloodFillSerpentine(benchmark::State &state) {
    BenchImage image(32);
    const unsigned wall = 0x808080;
    std::int64_t open = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            bool isWall = y % 2 == 1 && x != ((y / 2) % 2 ? 0 : kWidth - 1);
            image.words()[y * kWidth + x] = isWall ? wall : 0;
            if (!isWall) ++open;
        }
    int colors[2] = {0x00FF00, 0x000000};
    int turn = 0;
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        DrawingColor = colors[turn];
        FloodFill(0, 0);
        turn ^= 1;
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, open, open * 4, loopStart);
}
BENCHMARK(BM_FloodFillSerpentine);

}  // namespace
