// PLACEHOLDER until the number texts land: compiling definitions only.
#include "shell/numtext.h"
#include <cstdio>
int ReadDecimalInt(const char *) { return 0; }
double ReadDecimalDouble(const char *) { return 0.0; }
void FormatDouble10(double, char *out, size_t capacity) { if (capacity) out[0] = 0; }
