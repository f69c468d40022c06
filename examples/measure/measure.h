// The example program's two routines, handed to ZUL_Run by winmain.cpp.
#ifndef MEASURE_H
#define MEASURE_H

void MeasureSetup();
void MeasureMain();

#endif
