// The process-wide text window table.
#include "zulkan.h"

TextSlot ZUL_TextSlots[ZUL_MAX_TEXT_WINDOWS];
int ZUL_CurrentTextWindow = 0;
