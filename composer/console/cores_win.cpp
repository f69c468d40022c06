// The cores this process may run on, from its affinity mask.
#include <windows.h>

#include "composer/console/cores.h"

int AllowedCores()
{
    DWORD_PTR process = 0, system = 0;
    if (!GetProcessAffinityMask(GetCurrentProcess(), &process, &system)) return 0;
    int cores = 0;
    for (; process != 0; process &= process - 1) cores++;
    return cores;
}
