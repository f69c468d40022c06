// Whole-image operations on a 1920 x 1080 32-bit image next to a memcpy of
// the same bytes: invert, the two flips, a quarter turn (the pixel copy out
// and the turned fill) and the scalings (copy out and resample) in both
// stretch modes.  "vs_memcpy" is each one's time over memcpy's for the
// image's bytes (bench/bandwidth.h).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "bench/bandwidth.h"
#include "tests/unit/tools_image.h"
#include "tools/imageops.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int64_t kPixels = static_cast<std::int64_t>(kWidth) * kHeight;
constexpr std::int64_t kBytes = kPixels * 4;

void FillWords(TestImage &image) {
    unsigned *words = reinterpret_cast<unsigned *>(image.memory());
    for (std::size_t i = 0; i < image.bytes() / 4; ++i) words[i] = static_cast<unsigned>(i * 2654435761u) & 0x00FFFFFFu;
}

void BM_OpsMemcpyFullHd(benchmark::State &state) {
    std::vector<unsigned char> from(kBytes, 0x5A), to(kBytes, 0);
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, kBytes, loopStart);
}
BENCHMARK(BM_OpsMemcpyFullHd);

// In-place operations on image 250.
template <int (*Operation)(int)>
void BM_InPlace(benchmark::State &state) {
    TestImage image(32, kWidth, kHeight, 250);
    FillWords(image);
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        Operation(image.index());
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, kBytes, loopStart);
}
BENCHMARK_TEMPLATE(BM_InPlace, InvertImage)->Name("BM_Invert");
BENCHMARK_TEMPLATE(BM_InPlace, FlipImageHorizontal)->Name("BM_FlipHorizontal");
BENCHMARK_TEMPLATE(BM_InPlace, FlipImageVertical)->Name("BM_FlipVertical");

// A quarter turn as the command makes it: the pixels copied out of the image
// and the turned image filled from the copy (the window's re-creation
// between the two is the platform's).
void BM_RotateRight(benchmark::State &state) {
    TestImage turned(32, kHeight, kWidth, 251);
    TestImage image(32, kWidth, kHeight, 250);
    FillWords(image);
    std::vector<unsigned> copy(static_cast<std::size_t>(kPixels));
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        CopyWholeImage(image.index(), copy.data());
        FillRotated(turned.index(), copy.data(), kWidth, kHeight, 1);
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, kBytes, loopStart);
}
BENCHMARK(BM_RotateRight);

// A scaling as the command makes it: copy out, then resample into the image
// of the new size.  Arguments: per mille, averaging.
void BM_Scale(benchmark::State &state) {
    const int permille = static_cast<int>(state.range(0));
    TestImage scaled(32, ScaledSize(kWidth, permille), ScaledSize(kHeight, permille), 251);
    TestImage image(32, kWidth, kHeight, 250);
    FillWords(image);
    std::vector<unsigned> copy(static_cast<std::size_t>(kPixels));
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        CopyWholeImage(image.index(), copy.data());
        FillScaled(scaled.index(), copy.data(), kWidth, kHeight, static_cast<int>(state.range(1)), nullptr);
        benchmark::ClobberMemory();
    }
    ReportPixelWork(state, kPixels, kBytes, loopStart);
}
BENCHMARK(BM_Scale)->ArgNames({"permille", "halftone"})->ArgsProduct({{500, 707, 1414, 2000}, {0, 1}});

}  // namespace
