// zulcompose.exe: the lenticular composer on the command line, built from
// the same composition code as zulkan.exe.
#include <windows.h>

#include "composer/console/zulcompose.h"

int wmain(int argc, wchar_t **argv)
{
    return RunZulcompose(argc - 1, argv + 1);
}
