// Memory bandwidth as the yardstick of the pixel benchmarks: each reports,
// besides pixels and bytes per second, "vs_memcpy", its time per iteration
// over the time memcpy takes for the same number of bytes in the same run
// (1 would be memcpy speed, 8 eight times slower).
#ifndef ZUL_BENCH_BANDWIDTH_H
#define ZUL_BENCH_BANDWIDTH_H

#include <benchmark/benchmark.h>
#include <chrono>
#include <cstddef>
#include <cstdint>

using BenchClock = std::chrono::steady_clock;

// Seconds one memcpy of `bytes` bytes takes (best of several copies),
// measured at each call, so that right after a benchmark's loop it sees the
// machine as the loop did.
double MemcpyReferenceSeconds(std::size_t bytes);

// Call right after the benchmark loop, with the time taken just before it:
// sets items (pixels) and bytes processed and the "vs_memcpy" counter.
void ReportPixelWork(benchmark::State &state, std::int64_t pixelsPerIteration,
                     std::int64_t bytesPerIteration, BenchClock::time_point loopStart);
// The same for a benchmark that times its iterations itself: seconds is
// the mean time of one.
void ReportPixelSeconds(benchmark::State &state, std::int64_t pixelsPerIteration,
                        std::int64_t bytesPerIteration, double seconds);

#endif
