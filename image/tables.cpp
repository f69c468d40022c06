// The process-wide image tables that user code indexes directly.
#include "zulkan.h"

ImageSlot ZUL_ImageSlots[ZUL_MAX_IMAGES];
unsigned int *ZUL_Pixels32[ZUL_MAX_IMAGES];
unsigned char *ZUL_Pixels8[ZUL_MAX_IMAGES];
int ZUL_CurrentImage = 0;
int ZUL_ImageHistory[8];
int ZUL_JpegQuality = 100;
ZUL_MouseRecord ZUL_Mouse = {-1, 0, 0, 0, 0, 0, 0};
int ZUL_MouseTracking = 0;
ZUL_PointInputRecord ZUL_PointInput = {0, -1, 0, 0, 0, 0, 0, 0, 0};
