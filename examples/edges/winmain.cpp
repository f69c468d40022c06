// The program's entry point: the framework runs the two routines of edges.cpp.
#include "zulkan.h"
#include "edges.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return ZUL_Run(instance, EdgesSetup, EdgesMain);
}
