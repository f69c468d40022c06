// PLACEHOLDER until the pixel tools land: compiling definitions only.
#include "zulkan.h"
void ZUL_PutPixel(int, int, int) {}
int ZUL_GetPixel(int, int) { return 0; }
