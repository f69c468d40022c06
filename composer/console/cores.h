// How many threads a print takes when no count is given: as many as the
// cores this process may run on (its affinity, which start /affinity or
// taskset narrows), not the cores of the machine.  zulcompose's --threads and
// the benchmarks' threads:0 follow the same rule.
#ifndef ZUL_CONSOLE_CORES_H
#define ZUL_CONSOLE_CORES_H

// The thread count for allowedCores cores the process may run on: 1 to
// MAX_THREADS (at least 1 when the count could not be read, 0 or less).
int ThreadsForCores(int allowedCores);

#ifdef _WIN32
// The cores in this process's affinity mask; 0 when it cannot be read.
int AllowedCores();
#endif

#endif
