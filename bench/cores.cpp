// The benchmarks' thread count for threads:0, from the process's affinity.
#include "bench/cores.h"

#include <sched.h>

#include "composer/console/cores.h"

int BenchThreads(long long asked)
{
    if (asked > 0) return (int)asked;
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    const int cores = sched_getaffinity(0, sizeof allowed, &allowed) == 0 ? CPU_COUNT(&allowed) : 0;
    return ThreadsForCores(cores);
}
