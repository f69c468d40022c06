// The thread count of a print without --threads.  Platform-free.
#include "composer/console/cores.h"

#include "composer/console/cmdline.h"

int ThreadsForCores(int allowedCores)
{
    return allowedCores < 1 ? 1 : allowedCores > MAX_THREADS ? MAX_THREADS : allowedCores;
}
