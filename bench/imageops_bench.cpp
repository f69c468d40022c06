// Whole-image operations on a 1920 x 1080 image next to memcpy in the same
// run.  "vs_memcpy" is each one's time per iteration over the time memcpy
// takes to move the same amount of memory (bench/bandwidth.h), counted as
// below; 1 is memcpy speed.
//
// - Invert and the flips read and write the image once, in place: one
//   memcpy of the image's bytes.
// - A quarter turn's fill reads the packed copy and writes the new image of
//   the same size: one memcpy of the image's bytes.  The command (copy out,
//   then fill) moves the image twice: two such memcpys.
// - A scaling's fill reads the old image (in bytes) and writes the new one
//   (out bytes).  A memcpy of n bytes reads n and writes n, so the same
//   traffic is one memcpy of (in + out) / 2 bytes.  The command adds the
//   copy out: a memcpy of in bytes besides.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "bench/bandwidth.h"
#include "tests/unit/tools_image.h"
#include "tools/imageops.h"
#include "tools/resample.h"

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
constexpr std::int64_t kPixels = static_cast<std::int64_t>(kWidth) * kHeight;
constexpr std::int64_t kBytes = kPixels * 4;

void FillPixels(TestImage &image, int bits) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const unsigned i = static_cast<unsigned>(y * image.width() + x);
            image.Set(x, y, bits == 32 ? (i * 2654435761u) & 0x00FFFFFFu : (i * 2654435761u) >> 24);
        }
}

// Items, bytes and "vs_memcpy" against the sum of memcpys of the given
// sizes (each timed alone, best of several, by MemcpyReferenceSeconds).
void Report(benchmark::State &state, std::int64_t pixels, BenchClock::time_point loopStart,
            std::initializer_list<std::int64_t> memcpyBytes) {
    const double loopSeconds = std::chrono::duration<double>(BenchClock::now() - loopStart).count();
    std::int64_t bytes = 0;
    double reference = 0;
    for (std::int64_t n : memcpyBytes) {
        bytes += n;
        reference += MemcpyReferenceSeconds(static_cast<std::size_t>(n));
    }
    ReportPixelWork(state, pixels, bytes, loopStart);
    const double iterations = static_cast<double>(state.iterations());
    if (iterations > 0 && reference > 0) state.counters["vs_memcpy"] = loopSeconds / iterations / reference;
}

void BM_OpsMemcpyFullHd(benchmark::State &state) {
    std::vector<unsigned char> from(kBytes, 0x5A), to(kBytes, 0);
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::ClobberMemory();
    }
    Report(state, kPixels, loopStart, {kBytes});
}
BENCHMARK(BM_OpsMemcpyFullHd);

// In-place operations on 32-bit image 250.
template <int (*Operation)(int)>
void BM_InPlace(benchmark::State &state) {
    TestImage image(32, kWidth, kHeight, 250);
    FillPixels(image, 32);
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        Operation(image.index());
        benchmark::ClobberMemory();
    }
    Report(state, kPixels, loopStart, {kBytes});
}
BENCHMARK_TEMPLATE(BM_InPlace, InvertImage)->Name("BM_Invert");
BENCHMARK_TEMPLATE(BM_InPlace, FlipImageHorizontal)->Name("BM_FlipHorizontal");
BENCHMARK_TEMPLATE(BM_InPlace, FlipImageVertical)->Name("BM_FlipVertical");

std::int64_t ImageBytes(int bits) { return bits == 32 ? kBytes : kPixels; }

// The turned image filled from a packed copy, clockwise.  Argument: bits.
void BM_RotateFill(benchmark::State &state) {
    const int bits = static_cast<int>(state.range(0));
    TestImage turned(bits, kHeight, kWidth, 251);
    std::vector<unsigned> copy(static_cast<std::size_t>(kPixels));
    for (std::size_t i = 0; i < copy.size(); ++i) copy[i] = static_cast<unsigned>(i * 2654435761u) & 0x00FFFFFFu;
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        FillRotated(turned.index(), copy.data(), kWidth, kHeight, 1);
        benchmark::ClobberMemory();
    }
    Report(state, kPixels, loopStart, {ImageBytes(bits)});
}
BENCHMARK(BM_RotateFill)->ArgName("bits")->Arg(32)->Arg(8);

// A quarter turn as the command makes it: the pixels copied out of the image
// and the turned image filled from the copy (the window's re-creation
// between the two is the platform's).
void BM_RotateRight(benchmark::State &state) {
    TestImage turned(32, kHeight, kWidth, 251);
    TestImage image(32, kWidth, kHeight, 250);
    FillPixels(image, 32);
    std::vector<unsigned> copy(static_cast<std::size_t>(kPixels));
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        CopyWholeImage(image.index(), copy.data());
        FillRotated(turned.index(), copy.data(), kWidth, kHeight, 1);
        benchmark::ClobberMemory();
    }
    Report(state, kPixels, loopStart, {kBytes, kBytes});
}
BENCHMARK(BM_RotateRight);

std::int64_t ScaledBytes(int permille) {
    return static_cast<std::int64_t>(ScaledSize(kWidth, permille)) * ScaledSize(kHeight, permille) * 4;
}

// A scaling of the image by its arguments (per mille, averaging): the old
// image, the image of the new size and room for the packed copy the command
// takes.
struct Scaling {
    explicit Scaling(const benchmark::State &state)
        : permille(static_cast<int>(state.range(0))), averaging(static_cast<int>(state.range(1))),
          newWidth(ScaledSize(kWidth, permille)), newHeight(ScaledSize(kHeight, permille)),
          scaled(32, newWidth, newHeight, 251), image(32, kWidth, kHeight, 250), copy(static_cast<std::size_t>(kPixels)) {
        FillPixels(image, 32);
    }
    void Copy() { CopyWholeImage(image.index(), copy.data()); }
    void Fill() { FillScaled(scaled.index(), copy.data(), kWidth, kHeight, averaging, nullptr); }
    const int permille, averaging, newWidth, newHeight;
    TestImage scaled, image;
    std::vector<unsigned> copy;
};

// The resample alone, from the command's copy into the image of the new size.
void BM_ScaleFill(benchmark::State &state) {
    Scaling scaling(state);
    scaling.Copy();
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        scaling.Fill();
        benchmark::ClobberMemory();
    }
    Report(state, kPixels, loopStart, {(kBytes + ScaledBytes(scaling.permille)) / 2});
}
BENCHMARK(BM_ScaleFill)->ArgNames({"permille", "halftone"})->ArgsProduct({{500, 707, 1414, 2000}, {0, 1}});

// A scaling as the command makes it: the copy taken, then the resample (the
// window's re-creation between the two is the platform's).
void BM_Scale(benchmark::State &state) {
    Scaling scaling(state);
    auto loopStart = BenchClock::now();
    for (auto _ : state) {
        scaling.Copy();
        scaling.Fill();
        benchmark::ClobberMemory();
    }
    Report(state, kPixels, loopStart, {kBytes, (kBytes + ScaledBytes(scaling.permille)) / 2});
}
BENCHMARK(BM_Scale)->ArgNames({"permille", "halftone"})->ArgsProduct({{500, 707, 1414, 2000}, {0, 1}});

}  // namespace
