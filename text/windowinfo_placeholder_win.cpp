// PLACEHOLDER until the window-information report is built: prints nothing.
#include "text/text.h"

void ShowWindowInfo(void) {}
