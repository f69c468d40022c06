// The program's entry point: the framework runs the two routines of measure.cpp.
#include "zulkan.h"
#include "measure.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int)
{
    return ZUL_Run(instance, MeasureSetup, MeasureMain);
}
