// The one entry point of the benchmark program; every bench/*.cpp registers
// its benchmarks with BENCHMARK and is linked into it.
#include <benchmark/benchmark.h>

BENCHMARK_MAIN();
