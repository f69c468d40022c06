// Invariant checks and reported faults.
#include "base/check.h"

#include <cstdio>
#include <cstdlib>

// A failed check flushes its message to stderr before aborting, while a survivable fault only
// raises an atomic counter, so threads reporting together lose no count.
std::atomic<int> FaultsReported{0};

void CheckFailed(const char *condition, const char *file, int line)
{
    fprintf(stderr, "%s:%d: check failed: %s\n", file, line, condition);
    fflush(stderr);
    abort();
}

void ReportFault(const char *what, long long value)
{
    FaultsReported.fetch_add(1);
#ifdef ZUL_CHECKS
    fprintf(stderr, "fault: %s %lld\n", what, value);
    fflush(stderr);
#endif
}
