// PLACEHOLDER: replaced by the real point input.
#include "tools/pointinput.h"

int PickPoint(int, int *, int *) { return 1; }
int PickRow(int, int *, int *) { return 1; }
int PickColumn(int, int *, int *) { return 1; }
int PickLine(int, int *, int *, int *, int *) { return 1; }
int PickRectangle(int, int *, int *, int *, int *) { return 1; }
int PickCircle(int, int *, int *, int *) { return 1; }
int PickPlacement(int, int, int, int *, int *) { return 1; }
