// Memcpy reference time for the pixel benchmarks' "vs_memcpy" counters.
#include "bench/bandwidth.h"

#include <cstring>
#include <vector>

double MemcpyReferenceSeconds(std::size_t bytes) {
    // Filling both buffers touches their memory before the clock starts, so the first round does
    // not pay for that.
    std::vector<unsigned char> from(bytes, 0x5A), to(bytes, 0);
    double best = 1e9;
    for (int round = 0; round < 20; ++round) {
        auto start = BenchClock::now();
        std::memcpy(to.data(), from.data(), bytes);
        // These two calls keep the compiler from dropping a copy whose result is never read.
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
        double took = std::chrono::duration<double>(BenchClock::now() - start).count();
        if (took < best) best = took;
    }
    return best;
}

void ReportPixelSeconds(benchmark::State &state, std::int64_t pixelsPerIteration,
                        std::int64_t bytesPerIteration, double seconds) {
    std::int64_t iterations = static_cast<std::int64_t>(state.iterations());
    state.SetItemsProcessed(pixelsPerIteration * iterations);
    state.SetBytesProcessed(bytesPerIteration * iterations);
    // The reference copies one iteration's bytes, not the total, since seconds is also per
    // iteration.
    double reference = MemcpyReferenceSeconds(static_cast<std::size_t>(bytesPerIteration));
    // Without iterations or a measurable copy time the counter is left out, which also avoids
    // dividing by zero.
    if (iterations > 0 && reference > 0)
        state.counters["vs_memcpy"] = seconds / reference;
}

void ReportPixelWork(benchmark::State &state, std::int64_t pixelsPerIteration,
                     std::int64_t bytesPerIteration, BenchClock::time_point loopStart) {
    // The clock is read first, so that the reference copies made in ReportPixelSeconds stay out of
    // the loop time. A loop of 0.5 s over 100 iterations passes on 0.005 s.
    double loopSeconds = std::chrono::duration<double>(BenchClock::now() - loopStart).count();
    std::int64_t iterations = static_cast<std::int64_t>(state.iterations());
    ReportPixelSeconds(state, pixelsPerIteration, bytesPerIteration,
                       iterations > 0 ? loopSeconds / static_cast<double>(iterations) : 0);
}
