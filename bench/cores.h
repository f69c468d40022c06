// The benchmarks' thread counts: an argument of 0 means as many threads as
// the cores this process may run on (its affinity, which taskset narrows),
// the rule zulcompose's --threads follows.
#ifndef ZUL_BENCH_CORES_H
#define ZUL_BENCH_CORES_H

// asked when above 0, else the threads for the cores the process may run on.
int BenchThreads(long long asked);

#endif
